/*
 * Builds the MCP tools/list catalogue from a constant table. Property and Tool describe each
 * argument and each tool with string views over literals. kTools holds the entries in catalogue
 * order, and a static_assert ties their number to kToolCount. tool_definitions walks the table,
 * and descriptor and property_schema turn each entry into its name, description and JSON Schema
 * inputSchema.
 */
#include "mcp/mcp_tools.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace olvane::mcp {
namespace {

using nlohmann::json;

// One tool argument: its key in "properties", its JSON Schema type name, its optional enum values
// and an optional description.
struct Property {
  std::string_view name;
  std::string_view type;
  std::initializer_list<std::string_view> values;  // "enum"; none when empty
  std::string_view description;                    // none when empty
};

// One catalogue entry. "properties" becomes the keys of the input schema, and "required" lists the
// argument names a client must send.
struct Tool {
  std::string_view name;
  std::string_view description;
  std::initializer_list<Property> properties;
  std::initializer_list<std::string_view> required;  // no member when empty
};

// A shared empty list, so entries without allowed values get no "enum" member.
constexpr std::initializer_list<std::string_view> kNoValues{};

// The eleven arguments of both bulk-rename tools.
const std::initializer_list<Property> kBulkRenameProperties = {
    {"paths", "array", kNoValues, ""},
    {"find", "string", kNoValues, ""},
    {"replace", "string", kNoValues, ""},
    {"use_regex", "boolean", kNoValues, ""},
    {"case_sensitive", "boolean", kNoValues, ""},
    {"prefix", "string", kNoValues, ""},
    {"suffix", "string", kNoValues, ""},
    {"case_mode", "string", {"none", "lower", "upper", "title"}, ""},
    {"numbering_start", "integer", kNoValues, ""},
    {"numbering_pad", "integer", kNoValues, ""},
    {"include_extension", "boolean", kNoValues, ""},
};

// The order here is the order tools/list reports. Descriptions and argument texts are sent to
// clients verbatim, in Spanish. Both bulk-rename tools share kBulkRenameProperties, so a change
// there alters both schemas.
const Tool kTools[] = {
    {"olvane_get_app_context",
     "Obtiene el estado en vivo de Olvane: panel activo, rutas abiertas izquierda/derecha, modo "
     "vista dividida y archivos seleccionados actualmente.",
     {},
     {}},
    {"olvane_open_in_app",
     "Abre una carpeta o resalta un archivo directamente dentro de la ventana activa de Olvane y "
     "la trae al frente.",
     {{"path", "string", kNoValues,
       "Ruta absoluta de la carpeta a abrir (o archivo si select_path está vacío)"},
      {"select_path", "string", kNoValues, "Ruta opcional del archivo a seleccionar al abrir"}},
     {"path"}},
    {"olvane_system_info",
     "Lista los discos locales/USB con espacio libre/usado, carpeta del usuario y accesos "
     "rápidos de Windows.",
     {},
     {}},
    {"olvane_list_dir",
     "Lista archivos y carpetas de un directorio usando el motor rápido Win32 FindFirstFileExW "
     "de Olvane.",
     {{"path", "string", kNoValues, "Ruta absoluta de la carpeta (ej. C:\\Users\\...)"},
      {"show_hidden", "boolean", kNoValues, "Incluir ocultos y sistema (default false)"},
      {"sort_by", "string", {"name", "size", "modified", "type"}, ""},
      {"sort_dir", "string", {"asc", "desc"}, ""},
      {"limit", "integer", kNoValues, "Máximo de entradas a devolver (1-500, default 200)"}},
     {"path"}},
    {"olvane_search",
     "Búsqueda instantánea global usando el índice compacto de Olvane (carga perezosa desde "
     "caché + fallback live-scan).",
     {{"query", "string", kNoValues, "Texto multi-palabra o regex a buscar"},
      {"root", "string", kNoValues, "Carpeta raíz opcional para acotar la búsqueda"},
      {"extension", "string", kNoValues, "Filtrar por extensión (sin punto, ej. pdf, tsx)"},
      {"use_regex", "boolean", kNoValues, ""},
      {"only_dirs", "boolean", kNoValues, ""},
      {"limit", "integer", kNoValues, "Límite de resultados (1-200, default 50)"}},
     {"query"}},
    {"olvane_find_duplicates",
     "Encuentra archivos exactamente duplicados en una carpeta mediante tamaño + hash parcial + "
     "BLAKE3 paralelo.",
     {{"root", "string", kNoValues, "Carpeta raíz a analizar"},
      {"min_size_bytes", "integer", kNoValues, "Tamaño mínimo en bytes (default 1024)"},
      {"max_depth", "integer", kNoValues, "Profundidad máxima (0 = sin límite)"}},
     {"root"}},
    {"olvane_disk_usage",
     "Analiza el uso de espacio en disco de una carpeta y devuelve las subcarpetas/archivos más "
     "pesados.",
     {{"root", "string", kNoValues, "Carpeta raíz a analizar"},
      {"max_depth", "integer", kNoValues, "Profundidad de análisis (1-3, default 2)"}},
     {"root"}},
    {"olvane_file_hashes",
     "Calcula las firmas criptográficas BLAKE3 y SHA-256 de un archivo local.",
     {{"path", "string", kNoValues, "Ruta absoluta del archivo"}},
     {"path"}},
    {"olvane_preview_file",
     "Inspecciona metadatos y contenido seguro de un archivo (texto/código hasta 256 KB, "
     "entradas ZIP, dimensiones de imagen o tipo). Soporta rutas locales, nube (gdrive://, "
     "onedrive://) y móvil (mirtal://).",
     {{"path", "string", kNoValues, "Ruta local o virtual del archivo"}},
     {"path"}},
    {"olvane_group_into_folder",
     "Crea una nueva carpeta dentro de `parent` y mueve ahí los archivos/carpetas indicados en "
     "`paths`.",
     {{"parent", "string", kNoValues, "Carpeta padre donde se creará la nueva subcarpeta"},
      {"folder_name", "string", kNoValues, "Nombre de la nueva carpeta"},
      {"paths", "array", kNoValues, "Lista de rutas a mover dentro"}},
     {"parent", "folder_name", "paths"}},
    {"olvane_bulk_rename_preview",
     "Previsualiza un renombrado masivo con buscar/reemplazar, regex, prefijo/sufijo, mayúsculas "
     "y numeración sin modificar archivos.",
     kBulkRenameProperties,
     {"paths"}},
    {"olvane_bulk_rename_execute",
     "Ejecuta un renombrado masivo en disco y devuelve un batch_id reversible.",
     kBulkRenameProperties,
     {"paths"}},
    {"olvane_trash_files",
     "Envía los archivos o carpetas indicados a la Papelera de reciclaje de Windows (nunca "
     "borrado permanente).",
     {{"paths", "array", kNoValues, "Rutas locales a enviar a Papelera"}},
     {"paths"}},
    {"olvane_cloud_and_mobile",
     "Consulta el estado de Google Drive, OneDrive (RAM) y Móvil Mirtal conectados en Olvane, o "
     "lista sus directorios virtuales.",
     {{"action", "string", {"status", "list_cloud", "list_mobile"}, ""},
      {"path", "string", kNoValues,
       "Ruta virtual para list_cloud (gdrive://root, onedrive://root) o list_mobile "
       "(mirtal://root)"}},
     {"action"}},
};

// Adding or removing a tool without updating kToolCount stops the build.
static_assert(std::size(kTools) == kToolCount);

// Example: {"paths", "array"} gives {"type":"array","items":{"type":"string"}}, and case_mode
// gives {"type":"string","enum":["none","lower","upper","title"]} with no "description", because
// its text is empty.
json property_schema(const Property& property) {
  json schema = json::object();
  schema["type"] = property.type;
  // Every array argument in the table is declared as an array of strings; no other item type can
  // be expressed here.
  if (property.type == "array") schema["items"] = json{{"type", "string"}};
  if (property.values.size() > 0) {
    json values = json::array();
    for (const auto value : property.values) values.push_back(value);
    schema["enum"] = std::move(values);
  }
  // Empty descriptions are left out rather than sent as "".
  if (!property.description.empty()) schema["description"] = property.description;
  return schema;
}

// Example: olvane_get_app_context gives {"name":..., "description":...,
// "inputSchema":{"type":"object","properties":{}}} with no "required" key.
json descriptor(const Tool& tool) {
  json properties = json::object();
  for (const auto& property : tool.properties)
    properties[std::string(property.name)] = property_schema(property);
  // "properties" is written even when empty, so every inputSchema is a complete object schema.
  json schema{{"type", "object"}, {"properties", std::move(properties)}};
  if (tool.required.size() > 0) {
    json required = json::array();
    for (const auto name : tool.required) required.push_back(name);
    schema["required"] = std::move(required);
  }
  // "inputSchema" is the member name MCP clients read a tool's argument schema from.
  return json{{"name", tool.name}, {"description", tool.description}, {"inputSchema", schema}};
}

}  // namespace

// Rebuilds the whole array on each call; nothing is cached between calls.
json tool_definitions() {
  json tools = json::array();
  for (const auto& tool : kTools) tools.push_back(descriptor(tool));
  return tools;
}

}  // namespace olvane::mcp
