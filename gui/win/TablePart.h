#pragma once
// One of the two surfaces of a table (gui::win::Table): the header row, or the rows, a
// component as tall as all rows that the table's scroll bar moves inside a viewport. Each
// hands its painting and its input to the table, which keeps what both show.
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

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;

  private:
    void paint();

    Table* table_ = nullptr;
    Role role_ = Role::Rows;
};

} // namespace s::gui::win
