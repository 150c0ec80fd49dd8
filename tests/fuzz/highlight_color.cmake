tralvic_fuzz(highlight_color ${CMAKE_CURRENT_LIST_DIR}/highlight_color.cpp window_texts)
