#pragma once
// One of the two surfaces of a table (gui::win::Table): the header row, or the rows, a
// component as tall as all rows and as wide as the columns that the table's scroll bars move
// inside a viewport. Each hands its painting and its input to the table, which keeps what
// both show. The header holds the pointer while a border between two titles is dragged, and
// shows the sideways-resize pointer over such a border.
#include "core/thread/Pool.h"
#include "gui/IComponent.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::win {

class Table;

class TablePart : public ComponentBase<IComponent> {
    S_POOLED_OBJECT(TablePart, u"s_gui_win_TablePart")
  public:
    enum class Role { Header, Rows };

    TablePart() { reset(); }
    void reset() override;

    void setTable(Table* table, Role role);
    Role getRole() const { return role_; }

    // A scroll moved the rows: the table hears of it (the header follows sideways).
    void moveOrigin(int32_t dx, int32_t dy) override;
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    void paint();
    bool headerMessage(plat::LResult& result, uint32_t message, plat::WParam wParam, plat::LParam lParam);

    Table* table_ = nullptr;
    Role role_ = Role::Rows;
};

} // namespace s::gui::win
