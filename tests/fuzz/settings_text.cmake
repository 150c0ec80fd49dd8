tralvic_fuzz(settings_text ${CMAKE_CURRENT_LIST_DIR}/settings_text.cpp foundation)
