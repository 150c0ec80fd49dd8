tralvic_fuzz(nv_layout_text ${CMAKE_CURRENT_LIST_DIR}/nv_layout_text.cpp image_display)
