// Helpers of the application's tests: scripted dialogs, a recording launcher, temporary
// folders, the document's text.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MainForm.h"
#include "TextFileFunc.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"
#include "rtl/SysUtils.h"

namespace apptest {

inline std::string U8(const String& S) { return rtl::UTF8Encode(S); }
inline String U16(const std::string& S) { return rtl::UTF8DecodeLenient(S); }

// Answers the window's dialogs from queues and records what was asked and shown.
class TScriptedDialogs : public IAppDialogs {
public:
    std::deque<int> ConfirmAnswers;          // empty: Cancel
    std::deque<String> OpenAnswers;          // empty string: Cancel
    std::deque<String> SaveAnswers;          // empty string: Cancel
    std::vector<std::string> Questions, Errors;
    std::vector<Integer> SaveFilterIndexes;
    std::vector<String> SaveInitialDirs, SaveFileNames;

    int Confirm(QWidget*, const String& Question) override {
        Questions.push_back(U8(Question));
        if (ConfirmAnswers.empty()) return mrCancel;
        const int r = ConfirmAnswers.front();
        ConfirmAnswers.pop_front();
        return r;
    }
    void Error(QWidget*, const String& Message) override { Errors.push_back(U8(Message)); }
    bool OpenFile(QWidget*, String& FileName) override {
        if (OpenAnswers.empty()) return false;
        FileName = OpenAnswers.front();
        OpenAnswers.pop_front();
        return !FileName.empty();
    }
    bool SaveFile(QWidget*, Integer FilterIndex, const String& InitialDir, const String& FileName,
        String& Chosen) override {
        SaveFilterIndexes.push_back(FilterIndex);
        SaveInitialDirs.push_back(InitialDir);
        SaveFileNames.push_back(FileName);
        if (SaveAnswers.empty()) return false;
        Chosen = SaveAnswers.front();
        SaveAnswers.pop_front();
        return !Chosen.empty();
    }
    // The colour popup: the titles it was opened with and the colours it started at; answers
    // from the queue (none left: closed without a choice).
    std::deque<TRVColor> ColorAnswers;
    std::vector<std::string> ColorTitles;
    std::vector<TRVColor> ColorStarts;
    bool ChooseColor(QWidget*, const String& Title, TRVColor Current, TRVColor& Chosen) override {
        ColorTitles.push_back(U8(Title));
        ColorStarts.push_back(Current);
        if (ColorAnswers.empty()) return false;
        Chosen = ColorAnswers.front();
        ColorAnswers.pop_front();
        return true;
    }
    // Message boxes, the picture, PDF and print dialogs, the preview window, beeps and addresses
    // opened: recorded; the dialogs answer from their queues (empty: Cancel).
    std::vector<std::string> Messages, Informations, OpenedURLs;
    std::deque<String> PictureAnswers, PDFAnswers;
    std::deque<TPrintChoice> PrintAnswers;
    std::vector<std::pair<Integer, Integer>> PrintPageLimits;  // minimum and maximum page asked
    std::vector<TPrintChoice> PrintProposals;
    int PictureAsked = 0, PDFAsked = 0, Beeps = 0, Previews = 0;
    std::function<void(TfrmPreview&)> OnPreview;
    void Message(QWidget*, const String& Text) override { Messages.push_back(U8(Text)); }
    void Information(QWidget*, const String& Text) override { Informations.push_back(U8(Text)); }
    bool OpenPicture(QWidget*, String& FileName) override {
        ++PictureAsked;
        if (PictureAnswers.empty()) return false;
        FileName = PictureAnswers.front();
        PictureAnswers.pop_front();
        return true;
    }
    bool SavePDFFile(QWidget*, String& FileName) override {
        ++PDFAsked;
        if (PDFAnswers.empty()) return false;
        FileName = PDFAnswers.front();
        PDFAnswers.pop_front();
        return true;
    }
    bool PrintSetup(QWidget*, Integer MinPage, Integer MaxPage, TPrintChoice& Choice) override {
        PrintPageLimits.emplace_back(MinPage, MaxPage);
        PrintProposals.push_back(Choice);
        if (PrintAnswers.empty()) return false;
        Choice = PrintAnswers.front();
        PrintAnswers.pop_front();
        return true;
    }
    void ShowPreview(TfrmPreview& Preview) override {
        ++Previews;
        if (OnPreview) OnPreview(Preview);
    }
    void Beep() override { ++Beeps; }
    void OpenURL(const String& URL) override { OpenedURLs.push_back(U8(URL)); }
};

// Records the further copies the window would start.
class TRecordingLauncher : public IAppLauncher {
public:
    std::vector<std::pair<String, String>> Starts;
    bool StartDetached(const String& Program, const String& Argument) override {
        Starts.emplace_back(Program, Argument);
        return true;
    }
};

// A temporary folder with a program folder and a configuration folder inside.
struct TAppFolders {
    QTemporaryDir Root;
    String Path(const std::string& Name) const { return U16(Root.path().toStdString() + "/" + Name); }
    String ProgramDir() const {
        QDir(Root.path()).mkpath(QStringLiteral("prog"));
        return Path("prog");
    }
    String ConfigHome() const {
        QDir(Root.path()).mkpath(QStringLiteral("config"));
        return Path("config");
    }
};

inline void WriteBytes(const String& FileName, const std::string& Bytes) {
    std::ofstream f(U8(FileName), std::ios::binary);
    f << Bytes;
}

inline std::string ReadBytes(const String& FileName) {
    std::ifstream f(U8(FileName), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool Exists(const String& FileName) { return QFileInfo::exists(QString::fromStdString(U8(FileName))); }

// The document's text: paragraphs joined by "|".
inline std::string DocText(TCustomRodoVudaEdit& Edit) {
    std::string r;
    for (Integer i = 0; i < Edit.ItemCount(); ++i) {
        if (i > 0 && Edit.IsParaStart(i)) r += "|";
        if (Edit.GetItemStyle(i) >= 0) r += U8(Edit.GetItemText(i));
    }
    return r;
}

// A window over the folders with the dialogs and launcher given; a spell checker only when asked.
struct TWindowFixture {
    TAppFolders Folders;
    std::shared_ptr<TScriptedDialogs> Dialogs = std::make_shared<TScriptedDialogs>();
    std::shared_ptr<TRecordingLauncher> Launcher = std::make_shared<TRecordingLauncher>();
    std::unique_ptr<TForm1> Form;

    TForm1& Make(std::vector<String> Arguments = {}, String ProgramDir = {}, bool SpellChecking = false) {
        TAppEnvironment env;
        env.ProgramFile = Folders.Path("prog/rvwriter");
        env.ProgramDir = ProgramDir.empty() ? Folders.ProgramDir() : ProgramDir;
        env.ConfigHome = Folders.ConfigHome();
        env.Arguments = std::move(Arguments);
        env.Dialogs = Dialogs;
        env.Launcher = Launcher;
        env.SpellChecking = SpellChecking;
        Form = std::make_unique<TForm1>(std::move(env));
        return *Form;
    }
    void Type(const std::string& Text) {
        Form->Editor().InsertText(U16(Text));
    }
    // Types ASCII letters, digits and spaces as key presses on the editor's widget, the way the
    // windowing system delivers them.
    void TypeKeys(const std::string& Text) {
        QWidget* target = fmx::ControlWidget(&Form->Editor());
        for (char c : Text) {
            const bool upper = c >= 'A' && c <= 'Z';
            const int key = upper || (c >= '0' && c <= '9') || c == ' ' ? c : c - 'a' + 'A';
            const Qt::KeyboardModifiers mods = upper ? Qt::ShiftModifier : Qt::NoModifier;
            QKeyEvent down(QEvent::KeyPress, key, mods, QString(QChar(c)));
            QCoreApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, mods, QString(QChar(c)));
            QCoreApplication::sendEvent(target, &up);
        }
    }
};

}  // namespace apptest
