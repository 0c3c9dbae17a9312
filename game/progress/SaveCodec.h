#pragma once
// Bytes of the four save files to records and back. Encoding gives exactly what .NET's
// BinaryFormatter writes for the same records; decoding takes any NRBF stream of the right shape,
// whatever its type and library names. No file access here: the owners read and write the files.
//
// Decoding is strict about shape: a record that lacks a member, holds a member of another type,
// or has a null item where a record belongs is an error, so the owner can set the file aside.
// A null string reads as "", a null array as empty.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nrbf/Result.h"
#include "game/progress/SaveRecords.h"

namespace save {

using engine::nrbf::Result;

std::string EncodePlayerData(const PlayerData& data);
Result<PlayerData> DecodePlayerData(std::string_view bytes);

// Root: an array of LevelData, one per catalogue level in catalogue order. Each line's points go
// through Vector3SerializationSurrogate.
std::string EncodeLevelsData(const std::vector<LevelData>& levels);
Result<std::vector<LevelData>> DecodeLevelsData(std::string_view bytes);

// Root: a bare array of booleans, one per colour catalogue entry.
std::string EncodeColorsData(const std::vector<bool>& colors);
Result<std::vector<bool>> DecodeColorsData(std::string_view bytes);

std::string EncodeAccessorySave(const AccessorySave& data);
Result<AccessorySave> DecodeAccessorySave(std::string_view bytes);

// A stored flag array made as long as the catalogue is now: cut, or padded with false.
std::vector<bool> FitToCatalogue(std::vector<bool> flags, std::size_t catalogueLength);

}  // namespace save
