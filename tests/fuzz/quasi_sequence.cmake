tralvic_fuzz(quasi_sequence ${CMAKE_CURRENT_LIST_DIR}/quasi_sequence.cpp window_texts)
