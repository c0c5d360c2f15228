/*
 * Presents the selected row of a table as an integer value and lets a component drive the same
 * table through a second interface. Both sides meet in one definition object, which the value
 * creates and which is asked for the current view at each use. Selection, redrawing and scrolling
 * go straight to that view and fall away quietly while there is none. The model and the
 * component's row count are handed to the definition instead, whether a view exists or not.
 */
#include "ui/views/tables/UMatrixValue.h"

#include "core/CmClassRecord.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugMatrixDef.h"

CM_REGISTER_CLASS(UMatrixValue, 0);

namespace {

FInterface* createMatrixValueInstance() { return static_cast<UValueInterface*>(new UMatrixValue()); }

FHostClassRegistrar gMatrixValueHostClass(&UMatrixValue::registerHostClass);

} // namespace

void UMatrixValue::registerHostClass()
{
    const FUID cid(kUMatrixValueClassWords[0], kUMatrixValueClassWords[1], kUMatrixValueClassWords[2],
                   kUMatrixValueClassWords[3]);
    ::registerHostClass(cid.bytes(), &createMatrixValueInstance);
}

UMatrixValue::UMatrixValue() : matrixPart(this), link(new UPlugMatrixDef(this)) {}

UMatrixValue::~UMatrixValue()
{
    // A view may hold the definition longer than the value lives.
    link->forgetOwner();
    link->release();
}

tresult CM_COMCALL UMatrixValue::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, plugIid<UPlugMatrixInterface>().bytes())) {
        // The reference is counted on the value, since the part is a member and lives exactly as
        // long as it.
        addRef();
        *obj = static_cast<UPlugMatrixInterface*>(&matrixPart);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

void UMatrixValue::setValue(int32 value)
{
    if (UMatrixView* view = link->getView())
        view->selectRow(value);
}

int32 UMatrixValue::getValue() const
{
    UMatrixView* view = link->getView();
    // Without a view the answer is 0; with a view but no selected row it is -1.
    return view ? view->getFirstSelectedRow() : 0;
}

// The last row index: 5 rows give 4, an empty table gives -1.
int32 UMatrixValue::getMax() const { return link->getRowCount() - 1; }

void UMatrixValue::setMax(int32 value)
{
    if (UMatrixView* view = link->getView())
        view->setRowCount(value + 1);
}

UMatrixView* UMatrixValue::MatrixPart::view() const { return owner->link->getView(); }

tresult CM_COMCALL UMatrixValue::MatrixPart::setModel(UPlugMatrixModel* model)
{
    owner->link->setModel(model);
    return kResultOk;
}

tresult CM_COMCALL UMatrixValue::MatrixPart::setRowCount(int32 count)
{
    owner->link->setRowCount(count);
    return kResultOk;
}

tresult CM_COMCALL UMatrixValue::MatrixPart::invalidateRow(int32 row)
{
    if (UMatrixView* v = view())
        v->invalidateRow(row);
    return kResultOk;
}

tresult CM_COMCALL UMatrixValue::MatrixPart::selectRow(int32 row)
{
    if (UMatrixView* v = view()) {
        // Here -1 stands for every row, not for no row.
        if (row == -1)
            v->selectAll();
        else
            v->selectRow(row);
    }
    return kResultOk;
}

tresult CM_COMCALL UMatrixValue::MatrixPart::deselectRow(int32 row)
{
    if (UMatrixView* v = view()) {
        if (row == -1)
            v->deselectAll();
        else
            v->deselectRow(row);
    }
    return kResultOk;
}

int32 CM_COMCALL UMatrixValue::MatrixPart::getRowCount() { return owner->link->getRowCount(); }

tresult CM_COMCALL UMatrixValue::MatrixPart::isRowSelected(int32 row)
{
    UMatrixView* v = view();
    return v && v->isRowSelected(row) ? kResultOk : kResultFalse;
}

int32 CM_COMCALL UMatrixValue::MatrixPart::getFirstSelectedRow()
{
    UMatrixView* v = view();
    return v ? v->getFirstSelectedRow() : -1;
}

tresult CM_COMCALL UMatrixValue::MatrixPart::showCell(const char* column, int32 row)
{
    if (UMatrixView* v = view()) {
        // A negative index from the lookup falls back to position 0, so the row is still scrolled
        // into view.
        const int32 index = owner->link->findColumn(column);
        v->showCurrentRow(index < 0 ? 0 : index, row);
    }
    return kResultOk;
}
