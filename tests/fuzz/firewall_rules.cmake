tralvic_fuzz(firewall_rules ${CMAKE_CURRENT_LIST_DIR}/firewall_rules.cpp clientlib)
