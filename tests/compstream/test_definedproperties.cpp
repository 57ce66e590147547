// Defined properties: which of an object's hand-streamed properties takes a name read from a
// stream (the names compared as SameText compares them, also beyond ASCII), and which are
// passed over (no reading procedure, an empty one, another name); the procedures being plain
// functions, lambdas with state, and std::function objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtl/Persistence.h"

using namespace rtl;

namespace {

// What the reading side took, in order.
std::vector<std::string>* gDefinedLog = nullptr;

void ReadTakenByPlainFunction(TReader* R) { gDefinedLog->push_back("Plain:" + std::to_string(R->ReadInteger())); }

// Writes one defined property of the given name (the bytes of its name as UTF-16 text) with
// the integer 7, or with three bytes when Binary.
class TDefinedWriter : public TComponent {
public:
    TDefinedWriter(std::u16string AName, bool ABinary) : FName(std::move(AName)), FBinary(ABinary) {}
    String ClassName() const override { return u"TDefinedWriter"; }
    void DefineProperties(TFiler* Filer) override {
        if (FBinary)
            Filer->DefineBinaryProperty(FName, nullptr, [](TStream* S) { S->WriteBytes("abc"); }, true);
        else
            Filer->DefineProperty(FName, nullptr, [](TWriter* W) { W->WriteInteger(7); }, true);
    }

private:
    std::u16string FName;
    bool FBinary;
};

// The reading side: names that share beginnings, differ in length or go beyond ASCII, and
// names without a (usable) reading procedure.
class TDefinedReader : public TComponent {
public:
    String ClassName() const override { return u"TDefinedReader"; }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty(u"WriteOnly", nullptr, [](TWriter* W) { W->WriteInteger(0); }, false);
        const std::function<void(TReader*)> empty;
        Filer->DefineProperty(u"EmptyProc", empty, nullptr, false);
        Filer->DefineBinaryProperty(u"Dat",
            [](TStream* S) { gDefinedLog->push_back("Dat:" + std::to_string(S->Size())); }, nullptr, false);
        Filer->DefineProperty(u"Data", [](TReader* R) { gDefinedLog->push_back("Data:" + std::to_string(R->ReadInteger())); },
            nullptr, false);
        Filer->DefineProperty(u"DataX",
            [](TReader* R) { gDefinedLog->push_back("DataX:" + std::to_string(R->ReadInteger())); }, nullptr, false);
        Filer->DefineProperty(u"Gr\u00F6\u00DFe",
            [](TReader* R) { gDefinedLog->push_back("Groesse:" + std::to_string(R->ReadInteger())); }, nullptr, false);
        Filer->DefineProperty(u"Plain", &ReadTakenByPlainFunction, nullptr, false);
        // A lambda with state: the calls it counts are this object's own.
        int calls = 0;
        auto counting = [&calls](TReader* R) {
            ++calls;
            gDefinedLog->push_back("Counted:" + std::to_string(R->ReadInteger()));
        };
        Filer->DefineProperty(u"Counted", counting, nullptr, false);
        if (calls) gDefinedLog->push_back("calls=" + std::to_string(calls));
        const std::function<void(TReader*)> held = [](TReader* R) {
            gDefinedLog->push_back("Held:" + std::to_string(R->ReadInteger()));
        };
        Filer->DefineProperty(u"Held", held, nullptr, false);
    }
};

// The log of reading a stream that holds the one property Name.
std::vector<std::string> ReadDefined(const std::u16string& Name, bool Binary) {
    TBytesStream s;
    {
        TDefinedWriter source(Name, Binary);
        TWriter w(&s, 4096);
        w.WriteDescendent(&source, nullptr);
    }
    s.SetPosition(0);
    std::vector<std::string> log;
    gDefinedLog = &log;
    TDefinedReader target;
    TReader r(&s, 4096);
    r.OnError = [&log](TReader* R, const String&, bool& Handled) {
        if (R->ErrorKind() == TReader::pekUnknownProperty) {
            log.push_back("unknown");
            Handled = true;
        }
    };
    r.ReadRootComponent(&target);
    gDefinedLog = nullptr;
    return log;
}

TEST(DefinedProperties, ANameGoesToTheDefinedPropertyOfThatNameOnly) {
    struct Case {
        std::u16string Name;
        bool Binary;
        std::vector<std::string> Log;
    };
    const std::vector<Case> cases = {
        {u"Data", false, {"Data:7"}},
        {u"DATA", false, {"Data:7"}},
        {u"dataX", false, {"DataX:7"}},
        {u"Dat", true, {"Dat:3"}},
        {u"Da", false, {"unknown"}},
        {u"Dataa", false, {"unknown"}},
        {u"Datum", false, {"unknown"}},
        // Two bytes a letter in the stream: the name is compared as text, not by its bytes.
        {u"Gr\u00F6\u00DFe", false, {"Groesse:7"}},
        {u"GR\u00F6\u00DFE", false, {"Groesse:7"}},
        {u"Gr\u00F6\u00DF", false, {"unknown"}},
        {u"Groesse", false, {"unknown"}},
        // A name whose defined property has no reading procedure, or an empty one.
        {u"WriteOnly", false, {"unknown"}},
        {u"EmptyProc", false, {"unknown"}},
        {u"Plain", false, {"Plain:7"}},
        {u"Counted", false, {"Counted:7", "calls=1"}},
        {u"Held", false, {"Held:7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.Name));
        EXPECT_EQ(ReadDefined(c.Name, c.Binary), c.Log);
    }
}

// A writer writes only the defined properties that have data and a writing procedure.
TEST(DefinedProperties, TheWriterSkipsPropertiesWithoutDataOrProcedure) {
    class TSource : public TComponent {
    public:
        String ClassName() const override { return u"TSource"; }
        void DefineProperties(TFiler* Filer) override {
            const std::function<void(TWriter*)> empty;
            Filer->DefineProperty(u"Data", nullptr, [](TWriter* W) { W->WriteInteger(1); }, true);
            Filer->DefineProperty(u"NoData", nullptr, [](TWriter* W) { W->WriteInteger(2); }, false);
            Filer->DefineProperty(u"NoProc", nullptr, nullptr, true);
            Filer->DefineProperty(u"EmptyProc", nullptr, empty, true);
            Filer->DefineBinaryProperty(u"Dat", nullptr, [](TStream* S) { S->WriteBytes("xy"); }, true);
        }
    };
    TBytesStream s;
    {
        TSource source;
        TWriter w(&s, 4096);
        w.WriteDescendent(&source, nullptr);
    }
    const std::string& bytes = s.Bytes();
    EXPECT_NE(bytes.find("\x04" "Data"), std::string::npos);
    EXPECT_NE(bytes.find("\x03" "Dat"), std::string::npos);
    EXPECT_EQ(bytes.find("NoData"), std::string::npos);
    EXPECT_EQ(bytes.find("NoProc"), std::string::npos);
    EXPECT_EQ(bytes.find("EmptyProc"), std::string::npos);
}

}  // namespace
