// Compiled with the execution character set CP932: the texts below become
// Shift-JIS bytes.
#include "SrchFrmFDefinition.h"

#include <windows.h>

namespace korvane {
namespace {

using ui::Align;
using ui::ControlKind;

// In creation order, which decides which cancel button Esc presses.
const ui::ControlDefinition kControls[] = {
    // name, kind, parent, align, left, top, width, height, caption, tab order, flags
    {"Panel1", ControlKind::Panel, nullptr, Align::Top, 0, 0, 583, 113, nullptr, 0, ui::kNoFlags},
    {"Label1", ControlKind::Label, "Panel1", Align::None, 16, 12, 60, 12, "検索文字列", -1,
     ui::kNoFlags},
    {"Label2", ControlKind::Label, "Panel1", Align::None, 48, 60, 30, 12, "ﾌｫﾙﾀﾞ", -1,
     ui::kNoFlags},
    {"CaseSenseCheck", ControlKind::CheckBox, "Panel1", Align::None, 88, 32, 201, 17,
     "大文字小文字の区別(&C)", 1, ui::kNoFlags},
    {"SubDirCheck", ControlKind::CheckBox, "Panel1", Align::None, 88, 80, 214, 17,
     "サブディレクトリを含める(&S)", 4, ui::kChecked},
    {"BrowseBtn", ControlKind::Button, "Panel1", Align::None, 307, 56, 62, 20, "参照(&B)", 3,
     ui::kNoFlags},
    {"Panel2", ControlKind::Panel, "Panel1", Align::Right, 491, 0, 92, 113, nullptr, 5,
     ui::kNoFlags},
    {"OKBtn", ControlKind::Button, "Panel2", Align::None, 9, 8, 75, 20, "検索開始", 0,
     ui::kDefaultButton | ui::kDisabled},
    {"CancelBtn", ControlKind::Button, "Panel2", Align::None, 9, 32, 75, 20, "終了", 1,
     ui::kCancelButton},
    {"btnNew", ControlKind::Button, "Panel2", Align::None, 9, 56, 75, 20, "新しい条件", 2,
     ui::kCancelButton},
    {"cmbFindText", ControlKind::ComboBox, "Panel1", Align::None, 90, 6, 276, 20, nullptr, 0,
     ui::kNoFlags},
    {"cmbDir", ControlKind::ComboBox, "Panel1", Align::None, 88, 57, 214, 20, nullptr, 2,
     ui::kNoFlags},
    {"ListView1", ControlKind::ListView, nullptr, Align::Client, 0, 113, 583, 225, nullptr, 1,
     ui::kNoFlags},
    {"StatusBar1", ControlKind::StatusBar, nullptr, Align::Bottom, 0, 338, 583, 15, nullptr, -1,
     ui::kNoFlags},
};

const ui::ColumnDefinition kColumns[] = {{"パス", 220}, {"行数", 50}, {"内容", 200}};

}  // namespace

const ui::FormDefinition kMainWindowDefinition = {
    "Korvane Grep", 583, 353, {"ＭＳ Ｐゴシック", SHIFTJIS_CHARSET, -12}, kControls, kColumns};

}  // namespace korvane
