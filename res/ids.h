#pragma once

// Every numbered command, control and dialog template of the program.
// Commands: QAction::data() carries the id. Controls: the Qt property
// "controlId". Dialog templates: the property "dialogId" on the dialog's top
// widget.

namespace Ids {

// Resource number of the menu, tool bar, accelerators, icon and document string.
inline constexpr int MainResource = 128;
inline constexpr int CommandBarId = 0xE800;

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_TELVANE_FORM = 101;

// Commands of the menu and tool bar.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_SEND_IR = 32785;
inline constexpr int ID_REC_IR = 32784;
inline constexpr int ID_COMPANY_SORT = 32774;
inline constexpr int ID_NAME_SORT = 32775;
inline constexpr int ID_DEFAULT_SORT = 32795;
inline constexpr int ID_SETUP = 32781;
inline constexpr int ID_DELETE = 32773;
inline constexpr int ID_ADD = 32772;
inline constexpr int ID_EDIT = 32771;
inline constexpr int ID_SELECT_VIEW = 32783;
inline constexpr int ID_PAGE_VIEW = 32782;
inline constexpr int ID_SEARCH = 32793;
inline constexpr int ID_SEARCH_RESET = 32794;
inline constexpr int ID_SET = 32786;
inline constexpr int ID_UNSET = 32787;
inline constexpr int ID_SYNC = 32800;
inline constexpr int ID_SYNC_ACCOUNTS = 32801;

// Controls of the browser form.
inline constexpr int IDC_LETTER_TABS = 1001;
inline constexpr int IDC_CONTACT_LIST = 1000;
inline constexpr int IDC_FIND = 1002;
inline constexpr int IDC_MULTI_CAT = 1025;
inline constexpr int IDC_CATEGORY = 1003;
inline constexpr int IDC_COMPNAME_BUTTON = 1019;
inline constexpr int IDC_TEL_BUTTON = 1005;
inline constexpr int IDC_MOBILE_BUTTON = 1039;
inline constexpr int IDC_ADDRESS_BUTTON = 1004;
inline constexpr int IDC_WEB_BUTTON = 1007;
inline constexpr int IDC_MISC_BUTTON = 1009;
inline constexpr int IDC_NOTES_BUTTON = 1042;
inline constexpr int IDC_DETAIL = 1011;
inline constexpr int IDC_PAGE_TABS = 1034;

// Standard dialog buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

} // namespace Ids

// The category and search dialogs.
namespace Ids {

inline constexpr int IDD_MULTICAT = 133;
inline constexpr int IDC_CATEGORY_LIST = 1000;
inline constexpr int IDC_REVERSE_SELECTION = 1004;
inline constexpr int IDC_RESET_SELECTION = 1005;

inline constexpr int IDD_SEARCH = 148;
inline constexpr int IDC_SEARCH_TEXT = 1002;
inline constexpr int IDC_INCLUDE_COMPNAME = 1054;
inline constexpr int IDC_INCLUDE_TEL = 1055;
inline constexpr int IDC_INCLUDE_MOBILE = 1056;
inline constexpr int IDC_INCLUDE_ADDRESS = 1057;
inline constexpr int IDC_INCLUDE_WEB = 1058;
inline constexpr int IDC_INCLUDE_MISC = 1059;

} // namespace Ids

// The notes dialog.
namespace Ids {

inline constexpr int IDD_NOTES = 147;
inline constexpr int IDC_ZOOM_OUT = 1004;
inline constexpr int IDC_ZOOM_IN = 1005;
inline constexpr int IDC_ZOOM_100 = 1019;
inline constexpr int IDC_PEN_STYLE = 1007;
inline constexpr int IDC_NOTE_VIEW = 1009;
inline constexpr int IDC_CLEAR_ALL = 1025;
inline constexpr int IDC_NOTE_SELECT_ALL = 1006;
inline constexpr int IDC_NOTE_COPY = 1047;
inline constexpr int IDC_NOTE_CUT = 1048;
inline constexpr int IDC_NOTE_PASTE = 1049;
inline constexpr int IDC_NOTE_UNDO = 1052;
inline constexpr int IDC_NOTE_REDO = 1051;
inline constexpr int IDC_NOTE_REC = 1039;
inline constexpr int IDC_LOAD_WORD = 1042;
inline constexpr int IDC_SAVE_WORD = 1043;
inline constexpr int IDC_LOAD_NOTE = 1044;
inline constexpr int IDC_SAVE_NOTE = 1045;

} // namespace Ids

// The contact editor's pages. Their controls are numbered per page; the
// template rows say which property each edits.
namespace Ids {

inline constexpr int IDD_PAGE1 = 134;
inline constexpr int IDD_PAGE2 = 135;
inline constexpr int IDD_PAGE2A = 136;
inline constexpr int IDD_PAGE3A = 139;
inline constexpr int IDD_PAGE4 = 137;
inline constexpr int IDD_PAGE5 = 138;
inline constexpr int IDC_FILE_AS = 1003;           // Page1
inline constexpr int IDC_CATEGORIES_COMBO = 1003;  // Page5
inline constexpr int IDC_ANNIVERSARY = 1023;
inline constexpr int IDC_ANNIVERSARY_NONE = 1005;
inline constexpr int IDC_BIRTHDAY = 1026;
inline constexpr int IDC_BIRTHDAY_NONE = 1019;
inline constexpr int IDC_MULTIPLE_CATEGORIES = 1004;
inline constexpr int IDC_SPOUSE = 1002;
inline constexpr int IDC_CHILDREN = 1010;
inline constexpr int IDC_EDIT_NOTES = 1007;
inline constexpr int IDC_NOTES_TEXT = 1011;

} // namespace Ids

// The appointments and tasks dialogs of a contact. Both have an upper and a
// lower list with a view/modify and a delete button each (upper: past
// appointments, completed tasks; lower: coming appointments, open tasks), and
// the subject choice with NEW below them.
namespace Ids {

inline constexpr int IDD_APPOINTMENT = 154;
inline constexpr int IDD_TASK = 155;
inline constexpr int IDC_PIM_UPPER_LIST = 1000;
inline constexpr int IDC_PIM_UPPER_VIEW = 1006;
inline constexpr int IDC_PIM_UPPER_DELETE = 1019;
inline constexpr int IDC_PIM_LOWER_LIST = 1067;
inline constexpr int IDC_PIM_LOWER_VIEW = 1005;
inline constexpr int IDC_PIM_LOWER_DELETE = 1007;
inline constexpr int IDC_PIM_SUBJECT = 1003;
inline constexpr int IDC_PIM_NEW = 1004;

} // namespace Ids

// The contact list's hold menu and the view preference commands.
namespace Ids {

inline constexpr int ID_LIST_PHONE_NORMAL = 57682;
inline constexpr int ID_LIST_PHONE_HOME = 57683;
inline constexpr int ID_LIST_PHONE_BUSINESS = 57684;
inline constexpr int ID_LIST_PHONE_CELL = 57685;
inline constexpr int ID_APPOINTMENT = 32797;
inline constexpr int ID_TASK = 61205;

} // namespace Ids

// The appointment and task item editors (opened by the personal-information
// service's Display). Both editors number their controls from one list.
namespace Ids {

inline constexpr int IDD_APPOINTMENT_EDITOR = 170;
inline constexpr int IDD_TASK_EDITOR = 171;
inline constexpr int IDC_ITEM_SUBJECT = 1101;
inline constexpr int IDC_ITEM_LOCATION = 1102;
inline constexpr int IDC_ITEM_START_SET = 1103;  // check box: the item has a start
inline constexpr int IDC_ITEM_START = 1104;
inline constexpr int IDC_ITEM_END_SET = 1105;
inline constexpr int IDC_ITEM_END = 1106;
inline constexpr int IDC_ITEM_DUE_SET = 1107;
inline constexpr int IDC_ITEM_DUE = 1108;
inline constexpr int IDC_ITEM_COMPLETE = 1109;
inline constexpr int IDC_ITEM_DONE_SET = 1110;
inline constexpr int IDC_ITEM_DONE = 1111;
inline constexpr int IDC_ITEM_IMPORTANCE = 1112;
inline constexpr int IDC_ITEM_BODY = 1113;

} // namespace Ids

// The "Select Color" dialog. Each colour value is one spin box (its edit and
// arrows together), numbered as the edit.
namespace Ids {

inline constexpr int IDD_SELECT_COLOR = 7000;
inline constexpr int IDC_COLOR_RED = 7012;
inline constexpr int IDC_COLOR_GREEN = 7013;
inline constexpr int IDC_COLOR_BLUE = 7009;
inline constexpr int IDC_COLOR_RESET = 7010;
inline constexpr int IDC_CURRENT_COLOR = 7069;
inline constexpr int IDC_COLOR_SWATCH_FIRST = 7041; // the 24 swatches are 7041 to 7064
inline constexpr int IDC_COLOR_SWATCH_LAST = 7064;

} // namespace Ids

// The "Setup Defaults" dialog. Each radio group is numbered by its buttons in
// the order of their values.
namespace Ids {

inline constexpr int IDD_SETUP = 141;
inline constexpr int IDC_SETUP_SORT_COMPANY = 1027;
inline constexpr int IDC_SETUP_SORT_NAME = 1028;
inline constexpr int IDC_SETUP_SORT_DEFAULT = 1060;
inline constexpr int IDC_SETUP_NAME_FIRST = 1068;  // "First Mid Last"
inline constexpr int IDC_SETUP_NAME_LAST = 1069;   // "Last, Mid First"
inline constexpr int IDC_SETUP_LIST_PHONE = 1053;
inline constexpr int IDC_SETUP_MULTI_CAT = 1004;
inline constexpr int IDC_SETUP_FILTER = 1033;
inline constexpr int IDC_SETUP_COMP_NAME = 1003;
inline constexpr int IDC_SETUP_TEL = 1029;
inline constexpr int IDC_SETUP_MOBILE = 1040;
inline constexpr int IDC_SETUP_ADDRESS = 1030;
inline constexpr int IDC_SETUP_WEB = 1031;
inline constexpr int IDC_SETUP_MISC = 1032;
inline constexpr int IDC_SETUP_VIEW_PAGE = 1036;
inline constexpr int IDC_SETUP_VIEW_SELECT = 1037;
inline constexpr int IDC_SETUP_DEFAULT_PAGE = 1038;
inline constexpr int IDC_SETUP_FONT_NORMAL = 1061;
inline constexpr int IDC_SETUP_FONT_BOLD = 1062;
inline constexpr int IDC_SETUP_LIST_BACK = 1070;   // colour swatches
inline constexpr int IDC_SETUP_VIEW_BACK = 1071;
inline constexpr int IDC_SETUP_LIST_TEXT = 1072;
inline constexpr int IDC_SETUP_VIEW_TEXT = 1073;
inline constexpr int IDC_SETUP_DATE_USA = 1065;    // "MM/DD/YYYY"
inline constexpr int IDC_SETUP_DATE_EURO = 1066;   // "DD.MM.YYYY"

} // namespace Ids

// The sync with address book servers: the progress of a running sync, the
// password asked for where no secret store keeps it, the accounts and the
// adding of one.
namespace Ids {

inline constexpr int IDD_SYNC_PROGRESS = 180;
inline constexpr int IDC_SYNC_PROGRESS_TEXT = 1201;
inline constexpr int IDC_SYNC_PROGRESS_BAR = 1202;

inline constexpr int IDD_SYNC_PASSWORD = 181;
inline constexpr int IDC_SYNC_PASSWORD_ACCOUNT = 1211;
inline constexpr int IDC_SYNC_PASSWORD = 1212;

inline constexpr int IDD_SYNC_ACCOUNTS = 182;
inline constexpr int IDC_SYNC_ACCOUNT_LIST = 1221;
inline constexpr int IDC_SYNC_ACCOUNT_ADD = 1222;
inline constexpr int IDC_SYNC_ACCOUNT_REMOVE = 1223;
inline constexpr int IDC_SYNC_EVERY = 1224;
inline constexpr int IDC_SYNC_MINUTES = 1225;
inline constexpr int IDC_SYNC_AT_START = 1226;

inline constexpr int IDD_SYNC_ADD = 183;
inline constexpr int IDC_SYNC_SERVER = 1231;
inline constexpr int IDC_SYNC_USER = 1232;
inline constexpr int IDC_SYNC_ADD_PASSWORD = 1233;
inline constexpr int IDC_SYNC_ALLOW_HTTP = 1234;
inline constexpr int IDC_SYNC_FIND = 1235;
inline constexpr int IDC_SYNC_BOOKS = 1236;
inline constexpr int IDC_SYNC_ADD_STATUS = 1237;

} // namespace Ids
