#pragma once
// Reading the JSON catalogue files of content/catalog. Include only in .cpp files: it brings in the
// JSON library.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Result.h"

// Parses a catalogue file's text into a record of T whose fields are T::Fields; every message
// names the file and, for a bad value, the field.
template <class T>
  requires engine::DescribedRecord<T>
engine::Result<T> ParseCatalogRecord(std::string_view text, const std::string& fileName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return engine::Status::Error(fileName + ": not valid JSON (" + e.what() + ")");
  }
  engine::FieldContext ctx;
  ctx.file = fileName;
  T record;
  if (engine::Status s = engine::FieldCodec<T>::Read(doc, record, ctx); !s) return s;
  return record;
}

// Where a checked value sits, for messages about it.
inline engine::FieldContext CatalogField(const std::string& fileName, std::string field) {
  engine::FieldContext ctx;
  ctx.file = fileName;
  ctx.field = std::move(field);
  return ctx;
}

// Reads a file of the content folder and hands its text and full path to parse.
template <class Parse>
auto LoadCatalogFile(std::string_view relativePath, Parse parse) -> decltype(parse(std::string_view(), std::string())) {
  auto path = engine::files::ContentPath(relativePath);
  if (!path) return path.status();
  auto text = engine::files::ReadFile(path.value());
  if (!text) return text.status();
  return parse(text.value(), path.value());
}
