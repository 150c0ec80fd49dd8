tralvic_fuzz(soap_response ${CMAKE_CURRENT_LIST_DIR}/soap_response.cpp soap_messages)
