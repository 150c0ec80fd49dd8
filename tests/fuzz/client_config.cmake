tralvic_fuzz(client_config ${CMAKE_CURRENT_LIST_DIR}/client_config.cpp clientlib)
