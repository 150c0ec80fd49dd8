tralvic_fuzz(directory_file ${CMAKE_CURRENT_LIST_DIR}/directory_file.cpp directory_file)
