// Run-time library layer: the string list. Each entry is a String with an object slot; the list
// can be kept sorted, reads and writes "name=value" entries, splits and joins text by lines, and
// loads and saves UTF-8.
#pragma once

#include <functional>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace rtl {

// What adding a string that is already in a sorted list does.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the entries Index1 and Index2 of List: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList* List, Integer Index1, Integer Index2)>;

// A list of strings, each with an object slot (not owned). Index errors raise EStringListError
// "List index out of bounds (%d)". Comparisons ignore ASCII and Unicode case unless
// CaseSensitive is set.
class TStringList : public TPersistent {
public:
    TStringList() = default;
    ~TStringList() override = default;
    String ClassName() const override { return u"TStringList"; }

    Integer Count() const { return static_cast<Integer>(FList.size()); }
    const String& Strings(Integer Index) const;
    // Replaces the string at Index. Not allowed on a sorted list (EStringListError
    // "Operation not allowed on sorted list").
    void Put(Integer Index, const String& S);
    TObject* Objects(Integer Index) const;
    void PutObject(Integer Index, TObject* AObject);

    // Appends S (a sorted list inserts it in order; see Duplicates); returns its index.
    Integer Add(const String& S);
    Integer AddObject(const String& S, TObject* AObject);
    // Inserts at Index (0..Count). Not allowed on a sorted list.
    void Insert(Integer Index, const String& S);
    void InsertObject(Integer Index, const String& S, TObject* AObject);
    void Delete(Integer Index);
    void Clear();
    void Exchange(Integer Index1, Integer Index2);
    // Index of the first entry equal to S (by CompareStrings), or -1.
    Integer IndexOf(const String& S) const;
    // In a sorted list: true when S is present, Index its (first) position; otherwise false and
    // Index the position where S would be inserted. An unsorted list is searched entry by entry
    // (Index is Count when S is absent).
    bool Find(const String& S, Integer& Index) const;
    // Sorts with CompareStrings (does nothing on a list that is already Sorted).
    void Sort();
    // Sorts with Compare; a stable merge sort, safe with any Compare.
    void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    // Changing the case sensitivity of a sorted list sorts it again.
    void SetCaseSensitive(bool Value);
    // AnsiCompareText, or CompareStr when CaseSensitive.
    virtual int CompareStrings(const String& S1, const String& S2) const;

    // name=value entries
    Char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }
    // The part before the first separator of the entry at Index ("" when it has none).
    String Names(Integer Index) const;
    // The part after the first separator of the entry named Name ("" when there is none).
    String Values(const String& Name) const;
    // Sets the value of the entry named Name: adds "Name=Value" when absent; an empty Value
    // deletes the entry.
    void SetValue(const String& Name, const String& Value);
    // The part after the first separator of the entry at Index ("" when it has none).
    String ValueFromIndex(Integer Index) const;
    // Index of the first entry whose name equals Name (by CompareStrings), or -1.
    Integer IndexOfName(const String& Name) const;

    // Every entry followed by sLineBreak.
    String Text() const;
    // Replaces the entries with the lines of Value; CR, LF and CR LF each end a line, and a
    // break at the very end adds no empty line.
    void SetText(const String& Value);

    void BeginUpdate();
    void EndUpdate();
    Integer UpdateCount() const { return FUpdateCount; }
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // Copies the entries (strings and objects) of another string list.
    void Assign(const TPersistent* Source) override;
    // Adds every entry of Strings (through AddObject).
    void AddStrings(const TStringList* Strings);

    // Reads the rest of Stream as text (UTF-16 in either byte order after its byte-order mark,
    // else UTF-8 with a byte-order mark skipped and malformed bytes as U+FFFD) and sets it as Text.
    void LoadFromStream(TStream* Stream);
    // Writes Text as UTF-8 without a byte-order mark (unless the text starts with U+FEFF, which
    // a byte-order mark then protects from being taken for one).
    void SaveToStream(TStream* Stream) const;

protected:
    virtual void Changing();
    virtual void Changed();
    [[noreturn]] static void Error(std::string_view Msg, Integer Data);
    void InsertItem(Integer Index, const String& S, TObject* AObject);

private:
    struct TStringItem {
        String FString;
        TObject* FObject = nullptr;
    };
    void CheckIndex(Integer Index) const;
    void SortEntries(const TStringListSortCompare& Compare);
    std::vector<TStringItem> FList;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    Char FNameValueSeparator = u'=';
    Integer FUpdateCount = 0;
};

}  // namespace rtl
