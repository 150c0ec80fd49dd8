tralvic_fuzz(clipboard_chunks ${CMAKE_CURRENT_LIST_DIR}/clipboard_chunks.cpp clipboard_transfer)
