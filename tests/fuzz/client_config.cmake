# The configuration's debug lines may go to the system log: the sink's
# library keeps them from the machine's.
tralvic_fuzz(client_config ${CMAKE_CURRENT_LIST_DIR}/client_config.cpp clientlib client_syslog_sink)
