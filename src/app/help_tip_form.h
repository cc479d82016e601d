// HELPTIPFORM, the tooltip window: a small pale yellow window holding one label, HELPTIPLABEL. No
// command shows it; the ends of the program unload it with the other forms.
#pragma once

#include <QWidget>

class QLabel;

class HELPTIPFORM : public QWidget {
    Q_OBJECT
public:
    explicit HELPTIPFORM(QWidget* parent = nullptr);

    // The tip window, made when it is not loaded.
    static HELPTIPFORM& load();
    // The tip window while it is loaded, or nullptr.
    static HELPTIPFORM* instance();
    // Hides it and discards it; nothing happens when it is not loaded.
    static void unload();

    QLabel* HELPTIPLABEL = nullptr;

    void Form_Load();
};
