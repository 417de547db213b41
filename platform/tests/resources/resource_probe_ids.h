/* Numbers of the resource tests' script, shared by the script and the tests. */
#ifndef RESOURCE_PROBE_IDS_H
#define RESOURCE_PROBE_IDS_H

#define IDD_PROBE 100
#define IDC_PROBE_NAME 1001
#define IDC_PROBE_COPIES 1002
#define IDC_PROBE_DRAFT 1003
#define IDC_PROBE_MEDIA 1004

#define IDB_PIXELS24 200
#define IDB_PALETTE8 201
#define IDI_PROBE 300

/* String ids spread over two blocks, with gaps inside the first. */
#define IDS_FIRST 16
#define IDS_LONG 17
#define IDS_WIDE 19
#define IDS_OTHER_BLOCK 40

#endif
