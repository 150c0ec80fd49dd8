tralvic_fuzz(endpoint_line ${CMAKE_CURRENT_LIST_DIR}/endpoint_line.cpp launch_endpoint)
