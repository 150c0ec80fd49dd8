tralvic_fuzz(nc ${CMAKE_CURRENT_LIST_DIR}/NcFuzz.cpp image_decoders image_decoders_testkit)
