// The mingw-w64 package lacks this header, which its winddi.h includes. winddi.h needs none
// of its names; the system uses no Direct3D driver interface.
#pragma once
