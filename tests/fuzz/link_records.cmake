tralvic_fuzz(link_records ${CMAKE_CURRENT_LIST_DIR}/link_records.cpp wide_aes_gcm OpenSSL::Crypto)
