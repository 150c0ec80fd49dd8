tralvic_fuzz(image_update ${CMAKE_CURRENT_LIST_DIR}/image_update.cpp image image_display Qt5::Gui X11::X11)
target_link_libraries(fuzz-image_update PRIVATE image_null_session)
