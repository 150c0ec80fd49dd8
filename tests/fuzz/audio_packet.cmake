tralvic_fuzz(audio_packet ${CMAKE_CURRENT_LIST_DIR}/audio_packet.cpp audio_dsp)
