// The resource numbers of the tests' extension, for its resource script and its code.
#pragma once

#define TEST_EXTENSION_PAGE 105
