tralvic_fuzz(vorta ${CMAKE_CURRENT_LIST_DIR}/VortaFuzz.cpp image_decoders)
