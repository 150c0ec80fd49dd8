tralvic_fuzz(stored_password ${CMAKE_CURRENT_LIST_DIR}/stored_password.cpp password_scrambler)
