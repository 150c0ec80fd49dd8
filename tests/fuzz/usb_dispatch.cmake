tralvic_fuzz(usb_dispatch ${CMAKE_CURRENT_LIST_DIR}/usb_dispatch.cpp fake_usb_driver)
