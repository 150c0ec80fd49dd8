tralvic_fuzz(image_update ${CMAKE_CURRENT_LIST_DIR}/image_update.cpp image image_test_bitmaps)
