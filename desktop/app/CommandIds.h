#pragma once
// The command numbers that menus, the tool bar, the button bar and the pane
// menus send. They are fixed: every sender and every handler names them here.

namespace kelo::desktop {

// Main menu.
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_CATEGORY_UPDATE = 32771;
inline constexpr int ID_OPTIONS = 32772;
inline constexpr int ID_ADD_FAVORITE = 103;
inline constexpr int ID_FAVORITES_SURVEY = 32779;
inline constexpr int ID_FAVORITES_EDIT = 32782;
inline constexpr int ID_FAVORITES_EXPORT = 1199;
inline constexpr int ID_FAVORITES_IMPORT = 32780;
inline constexpr int ID_FAVORITES_PLACE_HOLDER = 32778;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_SUPPORT_PAGE = 32781;
inline constexpr int ID_BATTLE_MODE = 118;

// Accelerators.
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Tool bar.
inline constexpr int ID_TOOL_FAVORITES = 32802;
inline constexpr int ID_SAMPLE_ROWS = 108;
inline constexpr int ID_BID = 109;
inline constexpr int ID_KEYWORD_BOX = 107;
inline constexpr int ID_SEARCH_TARGET_MENU = 110;
inline constexpr int ID_EMPTY_111 = 111;
inline constexpr int ID_EMPTY_112 = 112;

// Button bar.
inline constexpr int ID_BUTTON_DETAILS = 1042;
inline constexpr int ID_BUTTON_BID_RECORD = 1043;
inline constexpr int ID_BUTTON_QANDA = 1044;
inline constexpr int ID_BUTTON_BID = 1045;
inline constexpr int ID_BUTTON_QUESTION = 1046;
inline constexpr int ID_BUTTON_REFRESH = 1047;
inline constexpr int ID_BUTTON_FAVORITES = 1048;

// Pane menus.
inline constexpr int ID_SELLER = 104;
inline constexpr int ID_SHOW = 116;
inline constexpr int ID_LIST_BID = 113;
inline constexpr int ID_MAIL_FRIEND = 115;
inline constexpr int ID_IGNORE_TITLE = 114;
inline constexpr int ID_DELETE_FAVORITE = 121;
inline constexpr int ID_SCHEDULE_BID = 131;
inline constexpr int ID_ADD_TO_BATTLE = 132;

// Saved searches: the list menu's and 編集's "この検索を保存...", and the menu
// of a saved search in the tree.
inline constexpr int ID_SAVE_SEARCH = 32861;
inline constexpr int ID_SAVED_SEARCH_RUN = 32862;
inline constexpr int ID_SAVED_SEARCH_STOP = 32863;
inline constexpr int ID_SAVED_SEARCH_RENAME = 32864;
inline constexpr int ID_SAVED_SEARCH_CHANGE = 32865;
inline constexpr int ID_SAVED_SEARCH_DELETE = 32866;

} // namespace kelo::desktop
