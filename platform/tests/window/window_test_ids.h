/* Numbers of the window tests' dialogs and controls, shared by the script and the tests. */
#define IDD_CONTROLS 100
/* The three pages of the plain sheet, in tab order. */
#define IDD_PAGE_ONE 101
#define IDD_PAGE_TWO 102
#define IDD_PAGE_THREE 103
/* The wizard's three pages, from start to end. */
#define IDD_WIZARD_START 110
#define IDD_WIZARD_MIDDLE 111
#define IDD_WIZARD_END 112
/* The dialog a page opens with its IDC_PAGE_OPEN button; the picture test also opens it on its
   own. */
#define IDD_NESTED 120

#define IDC_LEFT_TEXT 1001
#define IDC_CENTRE_TEXT 1002
#define IDC_RIGHT_TEXT 1003
#define IDC_PUSH 1004
#define IDC_UNITS_GROUP 1005
#define IDC_MM 1006
#define IDC_INCHES 1007
#define IDC_POINTS 1008
#define IDC_MIRROR 1009
#define IDC_NUMBER 1010
#define IDC_SIZES 1011
#define IDC_LINES 1012
#define IDC_FORMS 1013
#define IDC_LEVEL 1014
#define IDC_PERCENT 1015
#define IDC_PERCENT_ARROWS 1016
#define IDC_NAME 1017
#define IDC_ORIENT_GROUP 1018
#define IDC_LANDSCAPE 1019
#define IDC_PORTRAIT 1020

/* Controls that the tests find on the sheet pages. */
#define IDC_PAGE_EDIT 1101
#define IDC_PAGE_CHECK 1102
#define IDC_PAGE_OPEN 1103

/* The string resource used as page two's tab title. */
#define IDS_PAGE_TWO_TITLE 200
