/*
 * Resource numbers shared by the picture page's dialog template and the tests that open it.
 */
#pragma once

#define IDD_PICTURE_PAGE 400
#define IDC_PICTURE 1063
