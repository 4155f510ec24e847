# Where the device console tool and the driver package stand-ins are built, for the
# library that embeds them and for the tests that compare written files with them.
set(QZ_DEVCON_X86 "${CMAKE_BINARY_DIR}/bin/devcon/x86/devcon.exe")
set(QZ_DEVCON_X64 "${CMAKE_BINARY_DIR}/bin/devcon/x64/devcon.exe")
set(QZ_DRIVER_DIR "${CMAKE_BINARY_DIR}/bin/driver")
