tralvic_fuzz(quasi_sequence ${CMAKE_CURRENT_LIST_DIR}/quasi_sequence.cpp window_texts)
target_include_directories(fuzz-quasi_sequence PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/windows)
