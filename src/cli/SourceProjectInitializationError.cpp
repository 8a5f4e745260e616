/*
 * Gives each init error kind its text for the user. Only unsupportedFormat and cannotCreateFile
 * append a payload: the format value as given, or the path that could not be created.
 */
#include "cli/SourceProjectInitializationError.h"

namespace karvel::cli {

std::string SourceProjectInitializationError::description() const {
    switch (kind_) {
    case Kind::unsupportedFormat: return "format must be html or json, not " + payload_;
    case Kind::cannotCreateFile: return "could not create " + payload_;
    case Kind::usage:
        return "init expects <provider-https-url> <output-directory> followed by optional name, developer, language, "
               "format or public URL";
    case Kind::invalidProviderURL: return "provider URL must use HTTPS and contain no credentials, query or fragment";
    case Kind::invalidPublicURL: return "public URL must be an HTTPS directory URL";
    case Kind::invalidLanguage: return "language must look like en or pt-br";
    case Kind::outputNotEmpty: return "output directory must not exist or must be empty";
    case Kind::invalidName: return "name must be valid UTF-8 text";
    case Kind::invalidDeveloper: return "developer must be valid UTF-8 text";
    }
    // Reached only for a kind_ outside the enumeration, since every listed kind returns inside the
    // switch.
    return "could not create the project";
}

}  // namespace karvel::cli
