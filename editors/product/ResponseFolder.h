#pragma once

#include "containers/Array.h"
#include "editors/product/VeltoEditor.h"
#include "foundation/files/FolderSnapshot.h"

#include <string>
#include <vector>

/**
    One folder as a slot's browser shows it: the rows of its list (".." and the visible folders,
    then the visible ".wav", ".aif" and ".raw" files, each group by name without regard to case)
    and the audio files the step buttons go through (hidden ones too), in the same order.

    Made once per reading of the folder and never changed, so both slots can share it. Stepping
    through a folder of many responses then costs one look at the folder (isCurrent), not a
    listing, until the folder changes.
*/
class VeltoEditor::ResponseFolder
{
public:
    /** Reads what folder holds now. */
    explicit ResponseFolder (const File& folder);

    /** Whether this is still what folder holds. */
    bool isCurrent (const File& folder) const      { return snapshot.isCurrent (folder); }

    const std::vector<std::string>& getRowTexts() const noexcept   { return rowTexts; }
    const std::vector<int>& getRowKinds() const noexcept           { return rowKinds; }
    const Array<File>& getAudioFiles() const noexcept              { return audioFiles; }

    /** The row that lists file, or -1. */
    int rowOf (const File& file) const;

private:
    FolderSnapshot snapshot;
    std::vector<std::string> rowTexts;
    std::vector<int> rowKinds;
    /** The file of each file row; they follow the folder rows. */
    std::vector<File> fileRows;
    Array<File> audioFiles;
};
