tralvic_fuzz(machine_text ${CMAKE_CURRENT_LIST_DIR}/machine_text.cpp machine_text)
