find_package(Threads REQUIRED)
find_package(Ice 3.7 REQUIRED COMPONENTS Ice IceSSL)
find_package(OpenSSL 3 REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Test X11Extras)
find_package(X11 REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
if(TRALVIC_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

set(CMAKE_AUTOMOC OFF)

# Qt's moc runs per target that asks for it with set_target_properties(... AUTOMOC ON).
