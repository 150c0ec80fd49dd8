tralvic_fuzz(cursor_shape ${CMAKE_CURRENT_LIST_DIR}/cursor_shape.cpp image_display)
