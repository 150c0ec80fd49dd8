tralvic_fuzz(jpegls jpegls_fuzz.cpp jpegls)
