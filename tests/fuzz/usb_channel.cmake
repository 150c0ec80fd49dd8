tralvic_fuzz(usb_channel ${CMAKE_CURRENT_LIST_DIR}/usb_channel.cpp fake_usb_driver)
