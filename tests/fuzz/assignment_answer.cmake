tralvic_fuzz(assignment_answer ${CMAKE_CURRENT_LIST_DIR}/assignment_answer.cpp client_service)
