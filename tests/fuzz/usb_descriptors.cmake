tralvic_fuzz(usb_descriptors ${CMAKE_CURRENT_LIST_DIR}/usb_descriptors.cpp fake_usb_driver)
