// The editor of a cell of a table inside a cell ("north" of table-scroll.docx) drawn in its cell
// after every scroll, zoom, theme change, drop, Undo and Redo (the rows: CellEditorPlace.h). The
// zoom box goes to 50, 200 and back to 100 %.
#include "CellEditorPlace.h"

int main(int argc, char** argv) {
    using namespace celleditorplace;
    return Run(argc, argv, "test_app_cell_editor_nested", Nested, {50, 200, 100});
}
