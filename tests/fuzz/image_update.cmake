tralvic_fuzz(image_update ${CMAKE_CURRENT_LIST_DIR}/image_update.cpp image image_test_bitmaps)
target_link_libraries(fuzz-image_update PRIVATE image_null_session)
