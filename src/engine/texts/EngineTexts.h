// The engine's own texts: the status line and the history files' errors.
// Japanese texts are written as their code page 932 (Shift-JIS) bytes, with
// the text and a gloss beside them.
#pragma once

namespace korvane {

// "個の文字列が見つかりました" (... strings were found), after the count
inline constexpr char kFoundSuffix[] =
    "\x8c\xc2\x82\xcc\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82"
    "\xb5\x82\xbd";

// "ﾌｧｲﾙ " (file), before the path in both messages of a history file below
inline constexpr char kFileBeforePath[] = "\xcc\xa7\xb2\xd9\x20";

// " は開けません": file %s cannot be opened
inline constexpr char kCannotOpenAfter[] = "\x20\x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1";

// " を作成できません": cannot create file %s
inline constexpr char kCannotCreateAfter[] =
    "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ" (error writing to the stream)
inline constexpr char kWriteError[] =
    "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0";

}  // namespace korvane
