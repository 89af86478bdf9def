/*
 * Describes the main window as constant tables, from which TForm1's constructor has the form
 * built. The names are keys: the constructor looks each control up by the same string, so a rename
 * must be made in both places. A parent is named by string too and stands before its children in
 * the table. Tab orders count separately within each parent.
 */
#include "SrchFrmFDefinition.h"

#include <windows.h>

#include "AppTexts.h"

namespace korvane {
namespace {

using ui::Align;
using ui::ControlKind;

// In creation order, which decides which cancel button Esc presses.
const ui::ControlDefinition kControls[] = {
    // name, kind, parent, align, left, top, width, height, caption, tab order, flags
    {"Panel1", ControlKind::Panel, nullptr, Align::Top, 0, 0, 583, 113, nullptr, 0, ui::kNoFlags},
    {"Label1", ControlKind::Label, "Panel1", Align::None, 16, 12, 60, 12, kSearchTextLabel, -1,
     ui::kNoFlags},
    {"Label2", ControlKind::Label, "Panel1", Align::None, 48, 60, 30, 12, kFolderLabel, -1,
     ui::kNoFlags},
    {"CaseSenseCheck", ControlKind::CheckBox, "Panel1", Align::None, 88, 32, 201, 17,
     kCaseSenseCaption, 1, ui::kNoFlags},
    {"SubDirCheck", ControlKind::CheckBox, "Panel1", Align::None, 88, 80, 214, 17, kSubDirCaption,
     4, ui::kChecked},
    {"BrowseBtn", ControlKind::Button, "Panel1", Align::None, 307, 56, 62, 20, kBrowseCaption, 3,
     ui::kNoFlags},
    {"Panel2", ControlKind::Panel, "Panel1", Align::Right, 491, 0, 92, 113, nullptr, 5,
     ui::kNoFlags},
    {"OKBtn", ControlKind::Button, "Panel2", Align::None, 9, 8, 75, 20, kStartCaption, 0,
     ui::kDefaultButton | ui::kDisabled},
    {"CancelBtn", ControlKind::Button, "Panel2", Align::None, 9, 32, 75, 20, kExitCaption, 1,
     ui::kCancelButton},
    {"btnNew", ControlKind::Button, "Panel2", Align::None, 9, 56, 75, 20, kNewConditionCaption, 2,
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

// The order is relied on elsewhere: SearchFile adds path, line number and text in this sequence,
// and kContentColumn is 2, the zero-based place of the contents.
const ui::ColumnDefinition kColumns[] = {
    {kPathColumn, 220}, {kLineColumn, 50}, {kContentsColumn, 200}};

}  // namespace

// The size agrees with the controls' bounds: 113 for Panel1, 225 for ListView1 and 15 for
// StatusBar1 make 353.
const ui::FormDefinition kMainWindowDefinition = {
    kApplicationTitle, 583, 353, {kFontFace, SHIFTJIS_CHARSET, -12}, kControls, kColumns};

}  // namespace korvane
