// The further primitives of the editor data: the size of an embedded control, published
// properties written by name, the background picture, style templates, the remembered text and
// paragraph styles and whole sub-documents. Each is applied inside one undo step; the state is
// compared before, after, after Undo (= before) and after Redo (= after), twice round; then the
// no-op cases, the errors (nothing changes, nothing is recorded) and who owns what.
#include <functional>

#include "EditDataTestUtil.h"
#include "document/fmxRVItemControl.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/TypInfo.h"

using namespace editdatatest;

namespace {

// A part of an item with published properties (a sub-object).
class TPropPart : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    String ClassName() const override { return u"TPropPart"; }
    const rtl::TPropList& PublishedProperties() const override {
        // Built once and shared by all objects of the class. Each entry ties a name to a getter
        // and a setter, and this is how a primitive that gets a name as text reaches the field.
        static const rtl::TPropList props = {
            rtl::IntegerProperty<TPropPart>(u"Number", &TPropPart::Number, &TPropPart::SetNumber),
            rtl::BooleanProperty<TPropPart>(u"Flag", &TPropPart::Flag, &TPropPart::SetFlag),
            rtl::StringProperty<TPropPart>(u"Caption", &TPropPart::Caption, &TPropPart::SetCaption),
        };
        return props;
    }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer V) { FNumber = V; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool V) { FFlag = V; }
    String Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }

private:
    Integer FNumber = 0;
    bool FFlag = false;
    String FCaption;
};

// A text item with published properties of its own and a part; it logs its property brackets
// and the writes of Size and Level.
class TPropItem : public TRVTextItemInfo, public rtl::IPublishedProperties {
public:
    explicit TPropItem(TCustomRVData* ARVData) : TRVTextItemInfo(ARVData) {}
    RV_ITEM_CLASS(TPropItem)
    const rtl::TPropList& PublishedProperties() const override {
        // "Fixed" reads Level but has no setter, so it can be found and read but not written.
        // "Size" and "Level" log their writes, which lets a test check the order.
        static const rtl::TPropList props = {
            rtl::IntegerProperty<TPropItem>(u"Size", &TPropItem::Size, &TPropItem::SetSize),
            rtl::IntegerProperty<TPropItem>(u"Level", &TPropItem::Level, &TPropItem::SetLevel),
            rtl::IntegerProperty<TPropItem>(u"Fixed", &TPropItem::Level, nullptr),
            rtl::StringProperty<TPropItem>(u"Label", &TPropItem::Label, &TPropItem::SetLabel),
        };
        return props;
    }
    // Called around each write, also when the property belongs to the part. The log then shows
    // whether every opening has its closing.
    void BeforeUndoChangeProperty() override { Log.push_back("before"); }
    void AfterUndoChangeProperty() override { Log.push_back("after"); }
    Integer Size() const { return FSize; }
    // Negative sizes are refused.
    void SetSize(Integer V) {
        // Thrown before the log and the field are touched, so a refused size leaves no trace in
        // either.
        if (V < 0) throw rtl::Exception(std::string_view("bad size"));
        Log.push_back("size=" + std::to_string(V));
        FSize = V;
    }
    Integer Level() const { return FLevel; }
    void SetLevel(Integer V) {
        Log.push_back("level=" + std::to_string(V));
        FLevel = V;
    }
    String Label() const { return FLabel; }
    void SetLabel(const String& V) { FLabel = V; }

    // Public, so that a test can pass its address as the sub-object of a change. It lives as long
    // as the item, and so do the records' pointers to it stay valid.
    TPropPart Part;
    std::vector<std::string> Log;

private:
    // The value 10 is the starting size that the expected strings and the "unchanged" cases count
    // on.
    Integer FSize = 10, FLevel = 0;
    String FLabel;
};

// A record of the tables' kind: an integer property record with a field of its own, which it
// hands to the record that its reversal leaves.
class TCellIntProp : public TRVUndoModifyItemIntProperty {
public:
    String ClassName() const override { return u"TCellIntProp"; }
    // Names the class of the record that a reversal creates. Without it the redo list would get a
    // plain integer record, which has no Row.
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TCellIntProp>(); }
    void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) override {
        // Called with the new record. The cast leaves a record of another class alone.
        if (auto* r = dynamic_cast<TCellIntProp*>(UndoInfo)) r->Row = Row;
    }
    // The starting value -1 differs from the 3 used in the test, so a missed copy shows.
    Integer Row = -1;
};

// Puts every published value of the item and its part into one string, so a comparison also
// catches a change to a property that was not meant. It gives "?" if the item at that place is not
// a TPropItem, for instance after an item has been replaced.
std::string PropState(TCustomRVData* D, Integer ItemNo) {
    auto* it = dynamic_cast<TPropItem*>(D->GetItem(ItemNo));
    if (!it) return "?";
    return "size=" + std::to_string(it->Size()) + " level=" + std::to_string(it->Level()) + " label=" +
           Narrow(it->Label()) + " number=" + std::to_string(it->Part.Number()) +
           " flag=" + std::to_string(it->Part.Flag()) + " caption=" + Narrow(it->Part.Caption());
}

// Runs F and returns the message of an exception of type E or derived from it. An exception of
// another type passes through and fails the test, so the type is checked together with the text.
template <class E>
std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const E& e) {
        return Narrow(e.Message());
    }
    return "no error";
}

}  // namespace

// Fixture for primitives that change more than the item list. As Dump does not show sizes,
// properties or styles, each test hands RoundTrip a function that describes the state it cares
// about.
class Primitives2 : public EditDataTest {
protected:
    // Applies Op in one undo step; State before, after, after Undo and after Redo, twice round.
    void RoundTrip(const std::function<std::string()>& State, const std::function<void()>& Op,
        const std::string& Before, const std::string& After, int Records) {
        TRVEditRVData* d = D();
        ASSERT_EQ(State(), Before);
        // The step type is the same for all callers and does not matter to the checks. The list
        // must be empty before this, since exactly one group is expected after Op.
        d->BeginUndoSequence(rvutModifyItem, true);
        Op();
        ASSERT_EQ(State(), After);
        ASSERT_EQ(d->UndoList->Count(), 1);
        // A count that differs means the primitive recorded too much, or made a change that undo
        // would miss.
        EXPECT_EQ(d->UndoList->LastGroup()->Count(), Records);
        // The second round works on records that redo made, not on those of Op, so it shows that a
        // reversal leaves a record as good as the first.
        for (int round = 0; round < 2; ++round) {
            Format();
            d->UndoList->Undo(d);
            EXPECT_EQ(State(), Before) << "after undo, round " << round;
            EXPECT_EQ(d->UndoList->Count(), 0);
            ASSERT_EQ(d->RedoList->Count(), 1);
            // Each record must leave exactly one opposite record, or the lists would grow or lose
            // changes with every undo.
            EXPECT_EQ(d->RedoList->LastGroup()->Count(), Records);
            Format();
            d->RedoList->Redo(d);
            EXPECT_EQ(State(), After) << "after redo, round " << round;
            EXPECT_EQ(d->RedoList->Count(), 0);
            ASSERT_EQ(d->UndoList->Count(), 1);
        }
    }
    // "aa", a property item "pp" and "cc" in one paragraph each.
    TPropItem* BuildPropDoc() {
        // Build adds to what is there, so the calls before and after AddItem put the new item
        // between "aa" and "cc", as item 1.
        Build("aa/0/0");
        auto* it = new TPropItem(D());
        it->StyleNo = 0;
        it->ParaNo = 0;
        D()->AddItem(u"pp", it);
        Build("cc/0/0");
        Format();
        return it;
    }
    // The items and the properties in one string: a property change must leave the text, the
    // styles and the number of items as they were.
    std::string State() { return Dump(D()) + " | " + PropState(D(), 1); }
};

// ---------------------------------------------------------------- named properties

TEST_F(Primitives2, IntAndStrPropertiesRoundTrip) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    const std::string doc = "aa/0/0 pp/0/0 cc/0/0 | ";
    const auto state = [this] { return State(); };
    // After holds just the property part of the state; the part in front is the same before and
    // after.
    struct Case {
        const char* Name;
        std::function<TRVUndoModifyItemProps*()> Op;
        std::string After;
    };
    const Case cases[] = {
        {"item's integer property",
            [&] {
                return d->Do_ModifyItemIntProperty(1, nullptr, u"Size", 25, true, true,
                    RVUndoClassOf<TRVUndoModifyItemIntProperty>());
            },
            "size=25 level=0 label= number=0 flag=0 caption="},
        {"name in another case",
            [&] {
                // Published names are found whatever their case, so "lEVEL" writes Level.
                return d->Do_ModifyItemIntProperty(1, nullptr, u"lEVEL", 3, false, false,
                    RVUndoClassOf<TRVUndoModifyItemIntProperty>());
            },
            "size=10 level=3 label= number=0 flag=0 caption="},
        {"part's integer property",
            [&] {
                // With a sub-object the name is looked up in the part and not in the item. The
                // record still names item 1.
                return d->Do_ModifyItemIntProperty(1, &it->Part, u"Number", -7, false, false,
                    RVUndoClassOf<TRVUndoModifyItemIntProperty>());
            },
            "size=10 level=0 label= number=-7 flag=0 caption="},
        {"part's Boolean property",
            [&] {
                // A Boolean property goes through the integer primitive, with 1 for true.
                return d->Do_ModifyItemIntProperty(1, &it->Part, u"Flag", 1, false, false,
                    RVUndoClassOf<TRVUndoModifyItemIntProperty>());
            },
            "size=10 level=0 label= number=0 flag=1 caption="},
        {"item's string property",
            [&] { return d->Do_ModifyItemStrProperty(1, nullptr, u"Label", u"x y", RVUndoClassOf<TRVUndoModifyItemStrProperty>()); },
            "size=10 level=0 label=x y number=0 flag=0 caption="},
        {"part's string property",
            [&] {
                // The string primitive has no size arguments, so it is called without the two
                // flags.
                return d->Do_ModifyItemStrProperty(1, &it->Part, u"Caption", u"cap",
                    RVUndoClassOf<TRVUndoModifyItemStrProperty>());
            },
            "size=10 level=0 label= number=0 flag=0 caption=cap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // RoundTrip expects empty lists, and the log must hold only what this case writes.
        d->UndoList->Clear();
        d->RedoList->Clear();
        it->Log.clear();
        TRVUndoModifyItemProps* r = nullptr;
        // The returned pointer is compared inside the operation, while the record is surely in the
        // list. The undo that follows consumes the record, so the pointer must not be used after
        // it.
        RoundTrip(state, [&] { r = c.Op(); ASSERT_NE(r, nullptr); EXPECT_EQ(r, d->UndoList->LastGroup()->Infos(0)); },
            doc + "size=10 level=0 label= number=0 flag=0 caption=", doc + c.After, 1);
        // The first write, then two undos and two redos, each bracketed once.
        ASSERT_GE(it->Log.size(), 2u);
        // The part has no log of its own: its cases leave just the brackets of the item that holds
        // it.
        EXPECT_EQ(it->Log.front(), "before");
        EXPECT_EQ(it->Log.back(), "after");
        // Back to the start for the next case.
        Format();
        // The cases share one item, so its values must be back at the start before the next one.
        d->UndoList->Undo(d);
    }
}

// Looks inside the records. Each one holds what is needed to set the value back: item, name,
// sub-object and old value, and the flags that say how much formatting the reversal needs.
TEST_F(Primitives2, PropertyRecordsCarryTheOldValueAndTheFlags) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    d->BeginUndoSequence(rvutModifyItem, true);
    auto* r = dynamic_cast<TRVUndoModifyItemIntProperty*>(
        d->Do_ModifyItemIntProperty(1, &it->Part, u"Number", 4, true, false, RVUndoClassOf<TRVUndoModifyItemIntProperty>()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Action, rvuModifyItem);
    EXPECT_EQ(r->ItemNo, 1);
    EXPECT_EQ(Narrow(r->PropertyName), "Number");
    // The value from before the change, 0, and not the 4 just written.
    EXPECT_EQ(r->Value, 0);
    EXPECT_EQ(r->SubObject, &it->Part);
    EXPECT_TRUE(r->AffectSize);
    EXPECT_FALSE(r->AffectWidth);
    EXPECT_TRUE(r->RequiresFormat());
    auto* s = dynamic_cast<TRVUndoModifyItemStrProperty*>(
        d->Do_ModifyItemStrProperty(1, nullptr, u"Label", u"L", RVUndoClassOf<TRVUndoModifyItemStrProperty>()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Narrow(s->Value), "");
    // A string change claims no effect on the size or the width, so undoing it needs no
    // formatting.
    EXPECT_FALSE(s->AffectSize);
    EXPECT_FALSE(s->AffectWidth);
    EXPECT_FALSE(s->RequiresFormat());
    EXPECT_EQ(s->SubObject, nullptr);
    // Undone while recording into the redo list: the reversal records the value it replaced.
    Format();
    d->UndoList->Undo(d);
    ASSERT_EQ(d->RedoList->LastGroup()->Count(), 2);
    // The last change is undone first, so its opposite record comes first: the string is at 0 and
    // the integer at 1, the reverse of the undo group.
    auto* rs = dynamic_cast<TRVUndoModifyItemStrProperty*>(d->RedoList->LastGroup()->Infos(0));
    auto* ri = dynamic_cast<TRVUndoModifyItemIntProperty*>(d->RedoList->LastGroup()->Infos(1));
    ASSERT_TRUE(rs && ri);
    EXPECT_EQ(Narrow(rs->Value), "L");
    // Undo replaced 4 by 0, so the opposite record keeps 4 for the redo.
    EXPECT_EQ(ri->Value, 4);
    EXPECT_TRUE(ri->AffectSize);
    EXPECT_EQ(ri->SubObject, &it->Part);
}

// A derived record class must survive each undo and redo, together with its own field.
TEST_F(Primitives2, TheOppositeRecordIsOfTheRecordsOwnClass) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    d->BeginUndoSequence(rvutModifyItem, true);
    auto* r = dynamic_cast<TCellIntProp*>(
        d->Do_ModifyItemIntProperty(1, &it->Part, u"Number", 9, false, false, RVUndoClassOf<TCellIntProp>()));
    ASSERT_NE(r, nullptr);
    // Set on the record already in the list, after the change was made; each reversal has to carry
    // it on from there.
    r->Row = 3;
    // Two rounds make four reversals, and Row must still be 3 after each of them.
    for (int round = 0; round < 2; ++round) {
        Format();
        d->UndoList->Undo(d);
        auto* u = dynamic_cast<TCellIntProp*>(d->RedoList->LastGroup()->Infos(0));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->Row, 3);
        EXPECT_EQ(it->Part.Number(), 0);
        Format();
        d->RedoList->Redo(d);
        auto* v = dynamic_cast<TCellIntProp*>(d->UndoList->LastGroup()->Infos(0));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Row, 3);
        EXPECT_EQ(it->Part.Number(), 9);
    }
}

// All checks up to the count must fail or return before the item's bracket opens: no record, no
// changed value and an empty log.
TEST_F(Primitives2, PropertyNoOpsAndErrorsChangeAndRecordNothing) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    const std::string before = State();
    d->BeginUndoSequence(rvutModifyItem, true);
    const auto intClass = RVUndoClassOf<TRVUndoModifyItemIntProperty>();
    const auto strClass = RVUndoClassOf<TRVUndoModifyItemStrProperty>();
    // The value it already has.
    EXPECT_EQ(d->Do_ModifyItemIntProperty(1, nullptr, u"Size", 10, true, true, intClass), nullptr);
    EXPECT_EQ(d->Do_ModifyItemStrProperty(1, &it->Part, u"Caption", u"", strClass), nullptr);
    EXPECT_TRUE(it->Log.empty());
    // Errors.
    EXPECT_EQ(ErrorOf<rtl::EPropertyError>([&] { d->Do_ModifyItemIntProperty(1, nullptr, u"Nope", 1, false, false, intClass); }),
        "Property Nope does not exist");
    EXPECT_EQ(ErrorOf<rtl::EPropertyError>([&] { d->Do_ModifyItemIntProperty(0, nullptr, u"Size", 1, false, false, intClass); }),
        "Property Size does not exist");  // a plain text item publishes nothing
    // The property exists but is of the other type. The integer primitive refuses a string
    // property, and the next check shows the reverse.
    EXPECT_EQ(ErrorOf<rtl::EPropertyError>([&] { d->Do_ModifyItemIntProperty(1, nullptr, u"Label", 1, false, false, intClass); }),
        "Invalid property type: Label");
    EXPECT_EQ(ErrorOf<rtl::EPropertyError>([&] { d->Do_ModifyItemStrProperty(1, nullptr, u"Size", u"1", strClass); }),
        "Invalid property type: Size");
    // The property fits but the record class does not: a string record cannot hold an integer's
    // old value.
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_ModifyItemIntProperty(1, nullptr, u"Level", 1, false, false, strClass); }),
        "Invalid class typecast");
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_ModifyItemStrProperty(1, nullptr, u"Label", u"x", intClass); }),
        "Invalid class typecast");
    // Items 0 to 2 exist, so 3 is just past the end.
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_ModifyItemIntProperty(3, nullptr, u"Size", 1, false, false, intClass); }),
        "Undo error");
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(it->Log.empty());
    // A write that fails: the bracket is closed all the same; the record (appended before the
    // change) sets back the value the property still has.
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_ModifyItemIntProperty(1, nullptr, u"Size", -1, true, true, intClass); }),
        "bad size");
    // No "size=-1" between the two, as the setter threw before it logged. A bracket left open
    // would disturb every later change of the item.
    EXPECT_EQ(it->Log, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(State(), before);
    // A property without a setter.
    EXPECT_EQ(ErrorOf<rtl::EPropertyError>([&] { d->Do_ModifyItemIntProperty(1, nullptr, u"Fixed", 5, false, false, intClass); }),
        "Property Fixed is read-only");
}

TEST_F(Primitives2, IntPropertiesRoundTripInTheirOrder) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    rtl::TStringList props;
    props.Add(u"Level=2");
    props.Add(u"Size=10");  // unchanged: not recorded
    // Names the same property as the line above, in another case. All lines are compared with the
    // values from before the change: 30 differs from 10 and is written, while "Size=10" equals it
    // and is skipped. Size therefore ends as 30.
    props.Add(u"size=30");
    const auto state = [this] { return State(); };
    TRVUndoModifyItemProps* r = nullptr;
    RoundTrip(state,
        [&] {
            r = d->Do_ModifyItemIntProperties(1, nullptr, &props, true, true,
                RVUndoClassOf<TRVUndoModifyItemIntProperties>());
        },
        "aa/0/0 pp/0/0 cc/0/0 | size=10 level=0 label= number=0 flag=0 caption=",
        "aa/0/0 pp/0/0 cc/0/0 | size=30 level=2 label= number=0 flag=0 caption=", 1);
    // Written from the last line to the first, each inside its own bracket; undoing walks the
    // record (old values, in the order of the change) from its end: the last change goes first.
    const std::vector<std::string> firstWrite{"before", "size=30", "after", "before", "level=2", "after"};
    ASSERT_GE(it->Log.size(), firstWrite.size());
    // Six entries for two written properties: opening, write and closing for each.
    EXPECT_EQ(std::vector<std::string>(it->Log.begin(), it->Log.begin() + 6), firstWrite);
    // The undo writes in the opposite order, level before size, with the same brackets.
    EXPECT_EQ(std::vector<std::string>(it->Log.begin() + 6, it->Log.begin() + 12),
        (std::vector<std::string>{"before", "level=0", "after", "before", "size=10", "after"}));
    auto* rec = dynamic_cast<TRVUndoModifyItemIntProperties*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(rec, nullptr);
    // One line for each property really written, with its old value and the name as the caller
    // spelled it. "size" is first because it was changed first.
    EXPECT_EQ(Narrow(rec->PropList.Text()), "size=10\r\nLevel=0\r\n");
    EXPECT_TRUE(rec->AffectSize && rec->AffectWidth);
}

// The list is checked as a whole before the first write. The lines are taken from the last to the
// first, so in both bad lists the good "Level=4" comes before the bad line; writing along the way
// would leave level at 4.
TEST_F(Primitives2, IntPropertiesWithNothingToChangeOrABadLine) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    const std::string before = State();
    d->BeginUndoSequence(rvutModifyItem, true);
    const auto cls = RVUndoClassOf<TRVUndoModifyItemIntProperties>();
    rtl::TStringList same;
    same.Add(u"Size=10");
    same.Add(u"Level=0");
    // Every line equals the present value, so no empty record is made.
    EXPECT_EQ(d->Do_ModifyItemIntProperties(1, nullptr, &same, false, false, cls), nullptr);
    rtl::TStringList empty;
    EXPECT_EQ(d->Do_ModifyItemIntProperties(1, nullptr, &empty, false, false, cls), nullptr);
    // A bad value or an unknown name anywhere in the list: nothing at all is written.
    rtl::TStringList bad;
    bad.Add(u"Size=x");
    bad.Add(u"Level=4");
    // "x" is not a number. The conversion error comes through to the caller unchanged.
    EXPECT_THROW(d->Do_ModifyItemIntProperties(1, nullptr, &bad, false, false, cls), rtl::EConvertError);
    rtl::TStringList unknown;
    unknown.Add(u"Nope=1");
    unknown.Add(u"Level=4");
    EXPECT_THROW(d->Do_ModifyItemIntProperties(1, nullptr, &unknown, false, false, cls), rtl::EPropertyError);
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(it->Log.empty());
}

// With recording off the primitives return null, as they do when nothing has to change. A caller
// cannot tell the two apart by the result, so the state is checked instead.
TEST_F(Primitives2, PropertiesWithUndoOffAreWrittenWithoutRecords) {
    TPropItem* it = BuildPropDoc();
    TRVEditRVData* d = D();
    d->UndoList->Limit = 0;
    d->BeginUndoSequence(rvutModifyItem, true);
    // With a limit of 0 there is no list to record into, even after a step was opened.
    EXPECT_EQ(d->GetUndoList(), nullptr);
    EXPECT_EQ(d->Do_ModifyItemIntProperty(1, nullptr, u"Size", 12, true, true,
                  RVUndoClassOf<TRVUndoModifyItemIntProperty>()),
        nullptr);
    EXPECT_EQ(d->Do_ModifyItemStrProperty(1, &it->Part, u"Caption", u"c", RVUndoClassOf<TRVUndoModifyItemStrProperty>()),
        nullptr);
    rtl::TStringList props;
    props.Add(u"Level=5");
    EXPECT_EQ(d->Do_ModifyItemIntProperties(1, nullptr, &props, true, true,
                  RVUndoClassOf<TRVUndoModifyItemIntProperties>()),
        nullptr);
    EXPECT_EQ(PropState(d, 1), "size=12 level=5 label= number=0 flag=0 caption=c");
    EXPECT_EQ(d->UndoList->Count(), 0);
}

// ---------------------------------------------------------------- embedded controls

class ResizePrimitive : public Primitives2 {
protected:
    void SetUp() override {
        Primitives2::SetUp();
        // Registers the item class for controls before the first such item is added.
        fmxRVItemControlInitialization();
        Build("aa/0/0");
        Control = new fmx::TControl();
        // The 40x20 that the tests expect before a change and after an undo.
        Control->SetBounds(0, 0, 40, 20);
        D()->AddControlEx(u"ctl", Control, 0, rvvaBaseline);
        Build("cc/0/0");
        Format();
    }
    // Cuts the sizes to whole numbers. That is enough for the sizes used here, and the test of the
    // tolerance also counts the records.
    std::string Size() const {
        return std::to_string(static_cast<int>(Control->Width())) + "x" +
               std::to_string(static_cast<int>(Control->Height()));
    }
    fmx::TControl* Control = nullptr;  // owned by its item
};

TEST_F(ResizePrimitive, RoundTrip) {
    TRVEditRVData* d = D();
    const auto state = [this] { return Size(); };
    // No reformat is asked for, as RoundTrip formats before each undo and redo itself.
    RoundTrip(state, [&] { d->Do_Resize(1, 70, 30, false); }, "40x20", "70x30", 1);
    auto* r = dynamic_cast<TRVUndoResizeInfo*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Action, rvuModifyItem);
    EXPECT_EQ(r->ItemNo, 1);
    // The last action was a redo, so the record holds the size from before it, 40 by 20.
    EXPECT_FLOAT_EQ(r->Width, 40);
    EXPECT_FLOAT_EQ(r->Height, 20);
    EXPECT_EQ(Narrow(d->GetItemText(1)), "ctl");
}

TEST_F(ResizePrimitive, NoOpsAndErrors) {
    TRVEditRVData* d = D();
    d->BeginUndoSequence(rvutResize, true);
    // Both sizes are off by 0.0005, so the call counts as no change although a reformat is asked
    // for.
    d->Do_Resize(1, 40.0005f, 19.9995f, true);  // within 0.001
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(Size(), "40x20");
    // Item 0 is a text and has no control to resize.
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_Resize(0, 5, 5, false); }), "Invalid class typecast");
    EXPECT_EQ(ErrorOf<rtl::Exception>([&] { d->Do_Resize(3, 5, 5, false); }), "Undo error");
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 0);
    EXPECT_EQ(Size(), "40x20");
}

// The log of the editor data tells which kind of formatting ran. A width that fits formats the
// item's paragraph; one that goes past the document width changes the layout of everything.
TEST_F(ResizePrimitive, ReformatFormatsTheItemsParagraphOrTheWholeDocument) {
    TLoggingEditData* d = D();
    d->BeginUndoSequence(rvutResize, true);
    d->Log.clear();
    d->Do_Resize(1, 60, 20, true);
    EXPECT_EQ(d->Log, (std::vector<std::string>{"formatparas"}));
    // Wider than the document: the whole document.
    d->Log.clear();
    d->Do_Resize(1, 1000, 20, true);
    EXPECT_EQ(d->Log, (std::vector<std::string>{"format", "formatparas"}));  // a full format tells both
    EXPECT_EQ(Size(), "1000x20");
    // Without Reformat nothing is formatted.
    d->Log.clear();
    // From 1000 to 50 would matter to the whole document, but the caller has asked to do the
    // formatting itself.
    d->Do_Resize(1, 50, 20, false);
    EXPECT_TRUE(d->Log.empty());
}

// Going back from 1000 to 40 makes the document narrower again, so undo has to judge by the larger
// width and format everything.
TEST_F(ResizePrimitive, UndoOfAGrowthPastTheDocumentWidthFormatsTheWholeDocument) {
    TLoggingEditData* d = D();
    d->BeginUndoSequence(rvutResize, true);
    d->Do_Resize(1, 1000, 20, true);
    Format();
    d->Log.clear();
    d->UndoList->Undo(d);
    EXPECT_EQ(Size(), "40x20");
    EXPECT_NE(std::find(d->Log.begin(), d->Log.end(), "format"), d->Log.end());
    // A change that stays narrow formats the paragraphs only.
    d->RedoList->Clear();
    d->BeginUndoSequence(rvutResize, true);
    // Both widths, 50 and 40, are below the document's, so the undo needs no full format.
    d->Do_Resize(1, 50, 20, true);
    Format();
    d->Log.clear();
    d->UndoList->Undo(d);
    EXPECT_EQ(Size(), "40x20");
    EXPECT_EQ(std::find(d->Log.begin(), d->Log.end(), "format"), d->Log.end());
}

// ---------------------------------------------------------------- background picture

namespace {

// A blank picture. The tests tell pictures apart by their size.
std::unique_ptr<TRVGraphicFM> Picture(int W, int H) {
    fmx::TBitmap bmp(W, H);
    return TRVRasterGraphicFM::CreateFromBitmap(bmp);
}

// Describes the background by its size, so two pictures compared through it must differ in size.
std::string Background(TCustomRodoVuda* E) {
    TRVGraphicFM* g = E->BackgroundProperties()->GetImage();
    return g ? std::to_string(g->Width()) + "x" + std::to_string(g->Height()) : "none";
}

}  // namespace

// Goes through the three changes in a row: none to 8x6, 8x6 to 3x2, and 3x2 to none. Each one
// starts from the state the one before has left.
TEST_F(Primitives2, BackgroundImageRoundTrip) {
    Build("aa/0/0");
    Format();
    TRVEditRVData* d = D();
    const auto state = [this] { return Background(E.get()); };
    std::unique_ptr<TRVGraphicFM> first = Picture(8, 6), second = Picture(3, 2);
    RoundTrip(state, [&] { d->Do_SetBackgroundImage(first.get()); }, "none", "8x6", 1);
    // The control holds a copy: the caller keeps its picture.
    EXPECT_NE(E->BackgroundProperties()->GetImage(), first.get());
    auto* r = dynamic_cast<TRVUndoBackgroundImage*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    // Null stands for "there was no picture", so undo removes the background.
    EXPECT_EQ(r->OldGraphic, nullptr);
    EXPECT_FALSE(r->RequiresFormat());
    EXPECT_EQ(r->Action, rvuProperty);
    // RoundTrip leaves its group in the list and expects an empty one at its start.
    d->UndoList->Clear();
    RoundTrip(state, [&] { d->Do_SetBackgroundImage(second.get()); }, "8x6", "3x2", 1);
    r = dynamic_cast<TRVUndoBackgroundImage*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->OldGraphic, nullptr);
    // The record has a picture object of its own. Sharing one with the control would leave one of
    // them with a freed picture when the other lets go.
    EXPECT_NE(r->OldGraphic.get(), E->BackgroundProperties()->GetImage());
    EXPECT_EQ(r->OldGraphic->Width(), 8);
    d->UndoList->Clear();
    RoundTrip(state, [&] { d->Do_SetBackgroundImage(nullptr); }, "3x2", "none", 1);
    // Always recorded, even when nothing changes.
    d->UndoList->Clear();
    d->BeginUndoSequence(rvutBackground, true);
    d->Do_SetBackgroundImage(nullptr);
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 1);
}

// ---------------------------------------------------------------- style templates and styles

namespace {

// Lists name and id of each template in order, "-" if there are none. The ids are part of it
// because a template that came back under a new id would break whatever refers to it by number.
std::string Templates(TRVStyle* Style) {
    std::string r;
    TRVStyleTemplateCollection* t = Style->StyleTemplates();
    for (Integer i = 0; i < t->Count(); ++i)
        r += (r.empty() ? "" : " ") + Narrow(t->Items(i)->Name()) + "#" + std::to_string(t->Items(i)->Id());
    return r.empty() ? "-" : r;
}

}  // namespace

TEST_F(Primitives2, StyleTemplatesRoundTripKeepingIds) {
    Build("aa/0/0");
    Format();
    TRVEditRVData* d = D();
    Style->StyleTemplates()->Add()->SetName(u"Old");
    // Read back from the collection, as the id is given out by it and is not known in advance.
    const Integer oldId = Style->StyleTemplates()->Items(0)->Id();
    // A collection without an owner, on the stack. The primitive has to copy it, for it is gone
    // when the test returns.
    TRVStyleTemplateCollection fresh(nullptr);
    fresh.Add()->SetName(u"B");
    fresh.Add()->SetName(u"C");
    const std::string before = "Old#" + std::to_string(oldId);
    const std::string after =
        "B#" + std::to_string(fresh.Items(0)->Id()) + " C#" + std::to_string(fresh.Items(1)->Id());
    // One notice for the change and one for each undo and redo: 1 + 2 × 2 = 5 over the two rounds.
    int notices = 0;
    E->OnStyleTemplatesChange() = [&notices](rtl::TObject*) { ++notices; };
    const auto state = [this] { return Templates(Style.get()); };
    RoundTrip(state, [&] { EXPECT_TRUE(d->Do_ChangeStyleTemplates(&fresh)); }, before, after, 1);
    // The change and every undo and redo told the document.
    EXPECT_EQ(notices, 5);
    auto* r = dynamic_cast<TRVUndoStyleTemplate*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->RequiresFormat());
    ASSERT_EQ(r->OldStyleTemplates->Count(), 1);
    // The old template is kept with its id, so undo can bring back the same number.
    EXPECT_EQ(r->OldStyleTemplates->Items(0)->Id(), oldId);
    // The sheet's collection is a copy: the source stays the caller's.
    EXPECT_EQ(fresh.Count(), 2);
}

namespace {

// Describes the sheet by the two values the test changes, the text sizes and the space before
// paragraphs. The length of each list shows added or removed styles too.
std::string TextAndParaStyles(TRVStyle* Style) {
    std::string r = "text";
    for (Integer i = 0; i < Style->TextStyles()->Count(); ++i)
        r += " " + std::to_string(static_cast<int>(Style->TextStyles()->Items(i)->Size()));
    r += " para";
    for (Integer i = 0; i < Style->ParaStyles()->Count(); ++i)
        r += " " + std::to_string(Style->ParaStyles()->Items(i)->SpaceBefore());
    return r;
}

}  // namespace

TEST_F(Primitives2, RememberedStylesComeBackOnUndo) {
    Build("aa/0/0 bb/1/1");
    Format();
    TRVEditRVData* d = D();
    const Integer textCount = Style->TextStyles()->Count();
    // The expected strings spell out four paragraph styles.
    ASSERT_EQ(Style->ParaStyles()->Count(), 4);
    std::string before = "text", after = "text";
    // Every text style starts at size 10. After the change style 1 has size 30, and a new style of
    // size 7 stands at the end.
    for (Integer i = 0; i < textCount; ++i) {
        before += " 10";
        after += i == 1 ? " 30" : " 10";
    }
    before += " para 0 0 0 0";
    after += " 7 para 0 0 12 0";
    const auto state = [this] { return TextAndParaStyles(Style.get()); };
    RoundTrip(state,
        [&] {
            // Must come before the changes: the record takes the styles as they are at this
            // moment, and undo can return to nothing later.
            d->Do_RememberStyles(d, d->GetUndoList());
            // What a style operation does after remembering.
            Style->TextStyles()->Items(1)->SetSize(30);
            Style->TextStyles()->Add()->SetSize(7);
            Style->ParaStyles()->Items(2)->SetSpaceBefore(12);
        },
        before, after, 1);
    auto* r = dynamic_cast<TRVUndoTextParaStyles*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Action, rvuMisc);
    EXPECT_TRUE(r->ChangesStyles());
    // Any item may use a changed style, so no part of the layout can be kept.
    EXPECT_TRUE(r->RequiresFullReformat2(d));
    EXPECT_FALSE(r->RequiresRepagination(d));
    // After the redo the record in the undo list holds the styles from before the change.
    EXPECT_EQ(r->OldTextStyles->Count(), textCount);
    // Without a list nothing is recorded.
    d->Do_RememberStyles(d, nullptr);
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 1);
}

// ---------------------------------------------------------------- sub-documents

class SubDocPrimitive : public Primitives2 {
protected:
    // Sets up a second editor to act as the sub-document. It shares the style sheet of the first,
    // so style numbers mean the same in both, and uses the same canvas for measuring.
    void SetUp() override {
        Primitives2::SetUp();
        Other = std::make_unique<TTestEditor>();
        Other->SetBounds(0, 0, 300, 200);
        Other->SetStyle(Style.get());
        Other->SetTempCanvas(Screen.Canvas());
        Build("aa/0/0");
        Format();
    }
    void TearDown() override {
        // The canvas belongs to the fixture, so the editor lets go of it before either is taken
        // down.
        if (Other) Other->SetTempCanvas(nullptr);
        // The lists may name the other document: they go first.
        D()->UndoList->Clear();
        // A redo record can hold a pointer to the other document just as an undo record can.
        D()->RedoList->Clear();
        Other.reset();
        Primitives2::TearDown();
    }
    TLoggingEditData* O() const { return Other->Data(); }
    // Replaces the content of the other document. Each pair is a text and its text style, and each
    // text starts a paragraph of style 0.
    void Fill(const std::vector<std::pair<const char16_t*, Integer>>& Items) {
        O()->Clear();
        for (const auto& [text, style] : Items) O()->AddNL(text, style, 0);
    }
    // Saves the whole other document, not a selection, into a stream that the caller owns.
    std::unique_ptr<TRVMemoryStream> Saved() {
        auto s = std::make_unique<TRVMemoryStream>();
        EXPECT_TRUE(O()->SaveRVFToStream(s.get(), false, rvclNone, nullptr, nullptr, true));
        return s;
    }
    std::unique_ptr<TTestEditor> Other;
};

// The step goes into the undo list of the main document, while the content that changes is that of
// the other one. Undo and redo swap whole saved contents and not single items.
TEST_F(SubDocPrimitive, ChangeSubDocRoundTrip) {
    TRVEditRVData* d = D();
    Fill({{u"old", 0}, {u"text", 1}});
    Other->Format();
    // The new content, saved as a caller would.
    Fill({{u"new", 2}});
    std::unique_ptr<TRVMemoryStream> content = Saved();
    Fill({{u"old", 0}, {u"text", 1}});
    Other->Format();
    content->SetPosition(content->Size());  // read from the start whatever the position
    const auto state = [this] { return Dump(O()); };
    // Cleared so that the count of formats covers one load by the primitive and four by the undos
    // and redos.
    O()->Log.clear();
    RoundTrip(state, [&] { d->Do_ChangeSubDoc(content.get(), O()); }, "old/0/0 text/1/0", "new/2/0", 1);
    // The other control was formatted after each load.
    EXPECT_EQ(std::count(O()->Log.begin(), O()->Log.end(), "format"), 5);
    auto* r = dynamic_cast<TRVUndoChangeSubDoc*>(d->UndoList->LastGroup()->Infos(0));
    ASSERT_NE(r, nullptr);
    // The record points to the document it changes and does not own it. That document has to
    // outlive the lists.
    EXPECT_EQ(r->SubDoc, O());
    ASSERT_NE(r->Stream, nullptr);
    // Holds the content from before the change, saved by the primitive itself.
    EXPECT_GT(r->Stream->Size(), 0);
    EXPECT_FALSE(r->RequiresFormat());
    EXPECT_TRUE(r->RequiresRepagination(d));
    // This document was not touched.
    EXPECT_EQ(Dump(d), "aa/0/0");
}

// Loading does not depend on recording: with undo off the content still changes, and no copy of
// the old one is kept.
TEST_F(SubDocPrimitive, ChangeSubDocWithoutAListLoadsOnly) {
    TRVEditRVData* d = D();
    Fill({{u"new", 1}});
    std::unique_ptr<TRVMemoryStream> content = Saved();
    Fill({{u"old", 0}});
    d->UndoList->Limit = 0;
    d->BeginUndoSequence(rvutSubDoc, true);
    d->Do_ChangeSubDoc(content.get(), O());
    EXPECT_EQ(Dump(O()), "new/1/0");
    EXPECT_EQ(d->UndoList->Count(), 0);
}

TEST_F(SubDocPrimitive, RememberSubDocOpensAStepThatUndoes) {
    TLoggingEditData* d = D();
    Fill({{u"before", 0}});
    Other->Format();
    std::unique_ptr<TRVMemoryStream> saved = Saved();
    // The caller changes the sub-document itself, then remembers what it was.
    Fill({{u"after", 3}});
    Other->Format();
    E->Log.clear();
    // Unlike the primitives, this call opens its own step, so none is begun here. The stream is
    // moved in, as the list has to keep it as long as the step exists.
    d->RememberSubDoc(std::move(saved), O());
    EXPECT_EQ(E->Log, (std::vector<std::string>{"change"}));
    ASSERT_EQ(d->UndoList->Count(), 1);
    EXPECT_EQ(d->UndoList->CurrentUndoType(), rvutSubDoc);
    ASSERT_EQ(d->UndoList->LastGroup()->Count(), 1);
    // The record has only the old content. Undo must save the present one, "after", before it
    // loads "before", or redo would have nothing to load.
    for (int round = 0; round < 2; ++round) {
        Format();
        d->UndoList->Undo(d);
        EXPECT_EQ(Dump(O()), "before/0/0");
        Format();
        d->RedoList->Redo(d);
        EXPECT_EQ(Dump(O()), "after/3/0");
    }
    // With undo off the stream is freed at once.
    d->UndoList->Limit = 0;
    // The limit alone leaves the question of what is still in the list, so it is emptied before
    // the count is checked.
    d->UndoList->Clear();
    d->RememberSubDoc(Saved(), O());
    EXPECT_EQ(d->UndoList->Count(), 0);
}

// With style templates in use, loading the content must not add, drop or renumber the templates of
// the sheet, which both documents share.
TEST_F(SubDocPrimitive, ChangeSubDocOfADocumentWithStyleTemplates) {
    TRVEditRVData* d = D();
    Style->StyleTemplates()->Add()->SetName(u"Normal");
    // Switched on before the content is saved, so the save and all later loads run with templates
    // in use.
    Other->SetUseStyleTemplates(true);
    Fill({{u"new", 1}});
    std::unique_ptr<TRVMemoryStream> content = Saved();
    Fill({{u"old", 0}, {u"text", 2}});
    Other->Format();
    // The templates are part of the state, and the same list is expected before and after, so a
    // load that altered the sheet would fail at once.
    const auto state = [this] { return Dump(O()) + " | " + Templates(Style.get()); };
    const std::string templates = Templates(Style.get());
    RoundTrip(state, [&] { d->Do_ChangeSubDoc(content.get(), O()); }, "old/0/0 text/2/0 | " + templates,
        "new/1/0 | " + templates, 1);
}
