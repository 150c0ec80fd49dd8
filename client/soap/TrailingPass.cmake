# Runs after soapcpp2 on the generated AllocationC.cpp (cmake -DGENERATED=file
# -P TrailingPass.cmake). soapcpp2 generates the pass that reads what follows a
# top-level element (soap_getindependent) for SOAP 1.1 envelopes only, and the
# runtime skips the rest of a SOAP 1.2 body character by character, past every
# hook. The pass runs for both envelope versions here, so that an element after
# the response or after a fault, a fault included, is read the same way in
# either. A soapcpp2 that writes the pass otherwise fails the build.
file(READ "${GENERATED}" text)
set(pass11 "soap_getindependent(struct soap *soap)\n{\n\tint t;\n\tif (soap->version == 1)\n")
set(passBoth "soap_getindependent(struct soap *soap)\n{\n\tint t;\n\tif (soap->version == 1 || soap->version == 2)\n")
string(FIND "${text}" "${pass11}" first)
string(FIND "${text}" "${pass11}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${GENERATED}: the trailing pass (soap_getindependent) is not written as expected")
endif()
string(REPLACE "${pass11}" "${passBoth}" text "${text}")
file(WRITE "${GENERATED}" "${text}")
