// The main window's texts: its captions and its messages. Japanese texts are
// written as their code page 932 (Shift-JIS) bytes, with the text and a gloss
// beside them.
#pragma once

namespace korvane {

inline constexpr char kApplicationTitle[] = "Korvane Grep";

// The window's font: "ＭＳ Ｐゴシック" (MS P Gothic)
inline constexpr char kFontFace[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// Captions of the controls.
// "検索文字列" (search string)
inline constexpr char kSearchTextLabel[] = "\x8c\x9f\x8d\xf5\x95\xb6\x8e\x9a\x97\xf1";
// "ﾌｫﾙﾀﾞ" (folder)
inline constexpr char kFolderLabel[] = "\xcc\xab\xd9\xc0\xde";
// "大文字小文字の区別(&C)" (distinguish upper and lower case)
inline constexpr char kCaseSenseCaption[] =
    "\x91\xe5\x95\xb6\x8e\x9a\x8f\xac\x95\xb6\x8e\x9a\x82\xcc\x8b\xe6\x95\xca\x28\x26\x43\x29";
// "サブディレクトリを含める(&S)" (include subdirectories)
inline constexpr char kSubDirCaption[] =
    "\x83\x54\x83\x75\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xf0\x8a\xdc\x82\xdf\x82"
    "\xe9\x28\x26\x53\x29";
// "参照(&B)" (browse)
inline constexpr char kBrowseCaption[] = "\x8e\x51\x8f\xc6\x28\x26\x42\x29";
// "検索開始" (start search)
inline constexpr char kStartCaption[] = "\x8c\x9f\x8d\xf5\x8a\x4a\x8e\x6e";
// "終了" (exit)
inline constexpr char kExitCaption[] = "\x8f\x49\x97\xb9";
// "新しい条件" (new condition)
inline constexpr char kNewConditionCaption[] = "\x90\x56\x82\xb5\x82\xa2\x8f\xf0\x8c\x8f";
// "パス", "行数", "内容" (path, line number, contents): the list's columns
inline constexpr char kPathColumn[] = "\x83\x70\x83\x58";
inline constexpr char kLineColumn[] = "\x8d\x73\x90\x94";
inline constexpr char kContentsColumn[] = "\x93\xe0\x97\x65";

// Messages.
// "指定されたフォルダは存在しません" (the given folder does not exist)
inline constexpr char kFolderMissing[] =
    "\x8e\x77\x92\xe8\x82\xb3\x82\xea\x82\xbd\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xcd\x91\xb6\x8d"
    "\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1";
// "ﾄﾞﾛｯﾌﾟできるのはﾌｫﾙﾀﾞだけです" (only folders can be dropped)
inline constexpr char kOnlyFoldersCanBeDropped[] =
    "\xc4\xde\xdb\xaf\xcc\xdf\x82\xc5\x82\xab\x82\xe9\x82\xcc\x82\xcd\xcc\xab\xd9\xc0\xde\x82\xbe"
    "\x82\xaf\x82\xc5\x82\xb7";
// "フォルダを選択してください" (please select a folder): the folder browser's
// instruction
inline constexpr char kChooseFolder[] =
    "\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x91\x49\x91\xf0\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82"
    "\xb3\x82\xa2";

// Errors of the program's own, shown in the error box in place of the
// runtime's English texts.
// "メモリが足りません" (there is not enough memory)
inline constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "検索を開始できません" (the search cannot be started)
inline constexpr char kSearchCannotStart[] =
    "\x8c\x9f\x8d\xf5\x82\xf0\x8a\x4a\x8e\x6e\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// The result list's context menu.
// "開く(&O)" (open)
inline constexpr char kOpenCommand[] = "\x8a\x4a\x82\xad\x28\x26\x4f\x29";
// "ファイルの場所を開く(&F)" (open the file's location)
inline constexpr char kOpenFolderCommand[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\xea\x8f\x8a\x82\xf0\x8a\x4a\x82\xad"
    "\x28\x26\x46\x29";
// "パスをコピー(&P)" (copy the path)
inline constexpr char kCopyPathCommand[] =
    "\x83\x70\x83\x58\x82\xf0\x83\x52\x83\x73\x81\x5b\x28\x26\x50\x29";
// "行をコピー(&C)" (copy the row), with its shortcut after a tab
inline constexpr char kCopyRowCommand[] =
    "\x8d\x73\x82\xf0\x83\x52\x83\x73\x81\x5b\x28\x26\x43\x29\tCtrl+C";
// "すべての行をコピー(&A)" (copy all rows)
inline constexpr char kCopyAllRowsCommand[] =
    "\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x8d\x73\x82\xf0\x83\x52\x83\x73\x81\x5b\x28\x26"
    "\x41\x29";

}  // namespace korvane
