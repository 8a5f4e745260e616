// Times mihon-corpus on a generated Keiyoushi-style repository of 1,400 extensions
// with 2,700 Kotlin files of realistic sizes: theme one-liners, convertible
// ParsedHttpSources, larger scraping sources with filter files, and JSON API sources
// with DTO and helper files. Reports the walk, the survey and the printing in-process,
// then the whole command as the real binary runs it (best of several rounds).
//
//     karvel_corpus_benchmark [--keep] [karvel-binary] [rounds]
//
// --keep leaves the generated repository in /tmp for profiling.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/CorpusWalk.h"
#include "cli/Output.h"
#include "mihon-migration/MihonCorpusAnalyzer.h"

extern char** environ;

using namespace karvel;
namespace fs = std::filesystem;

namespace {

const char* const languages[] = {"all", "ar", "en", "es", "fr", "id", "it", "ja", "ko", "pt", "ru", "th", "tr", "vi", "zh"};

// Creates every missing parent directory first, so callers can name a file at any depth under a
// fresh root. A file already at the path is truncated and rewritten, not appended to.
void write(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the next write starts.
    std::ofstream(path, std::ios::binary) << contents;
}

std::string buildScript(const std::string& name, const std::string& language, const std::string& theme) {
    std::string text = "plugins {\n    id(\"keiyoushi.extension\")\n}\n\nkeiyoushi {\n    versionCode = 7\n";
    if (!theme.empty()) text += "    theme = \"" + theme + "\"\n";
    text += "    source {\n        name = \"" + name + "\"\n        lang = \"" + language + "\"\n        baseUrl = \"https://" +
            name + ".example.org\"\n    }\n}\n";
    return text;
}

// The package suffix is "language.name", so "es.source3" gives
// eu.kanade.tachiyomi.extension.es.source3. The import block ends in a blank line so that callers
// can append a class declaration straight after it. filtersFile, dtoFile and interceptorFile write
// their own shorter package line instead.
std::string header(const std::string& package) {
    return "package eu.kanade.tachiyomi.extension." + package +
           "\n\nimport eu.kanade.tachiyomi.network.GET\nimport eu.kanade.tachiyomi.source.model.FilterList\n"
           "import eu.kanade.tachiyomi.source.model.MangasPage\nimport eu.kanade.tachiyomi.source.model.Page\n"
           "import eu.kanade.tachiyomi.source.model.SChapter\nimport eu.kanade.tachiyomi.source.model.SManga\n"
           "import eu.kanade.tachiyomi.source.online.ParsedHttpSource\nimport okhttp3.Request\nimport okhttp3.Response\n"
           "import org.jsoup.nodes.Document\nimport org.jsoup.nodes.Element\nimport java.text.SimpleDateFormat\n"
           "import java.util.Locale\n\n";
}

/// A theme source: a class handing its facts to the theme's constructor.
std::string themeSource(const std::string& name, const std::string& language, int size) {
    // The class body is left open after useNewChapterEndpoint. Each loop pass adds one more
    // override, and the closing brace is appended only on return. generate passes i % 7, so theme
    // files carry zero to six extra properties.
    std::string text = header(language + "." + name) + "class " + name + " : Madara(\n    \"" + name + "\",\n    \"https://" +
                       name + ".example.org\",\n    \"" + language +
                       "\",\n    dateFormat = SimpleDateFormat(\"MMMM dd, yyyy\", Locale.ROOT),\n) {\n"
                       "    override val useNewChapterEndpoint = true\n";
    for (int i = 0; i < size; ++i) {
        text += "\n    override val mangaSubString" + std::to_string(i) + " = \"manga-" + std::to_string(i) +
                "\" // the site's own listing path\n";
    }
    return text + "}\n";
}

/// A source the converter reads: literal GET URLs and literal selectors.
std::string convertibleSource(const std::string& name, const std::string& language) {
    // Only name and language vary. Every request URL and selector in the returned text is a string
    // literal, so two calls with the same arguments produce identical text.
    return header(language + "." + name) + "class " + name + " : ParsedHttpSource() {\n\n    override val name = \"" + name +
           "\"\n\n    override val baseUrl = \"https://" + name + ".example.org\"\n\n    override val lang = \"" + language +
           "\"\n\n    override val supportsLatest = false\n\n"
           "    override fun headersBuilder() = super.headersBuilder().add(\"Referer\", \"$baseUrl/\")\n\n"
           "    override fun popularMangaRequest(page: Int): Request = GET(\"$baseUrl/popular?page=$page\", headers)\n\n"
           "    override fun popularMangaSelector() = \"div.manga-card\"\n\n"
           "    override fun popularMangaFromElement(element: Element) = mangaFromElement(element)\n\n"
           "    override fun popularMangaNextPageSelector() = \"a.next\"\n\n"
           "    override fun searchMangaRequest(page: Int, query: String, filters: FilterList): Request =\n"
           "        GET(\"$baseUrl/search?q=$query&page=$page\", headers)\n\n"
           "    override fun searchMangaParse(response: Response): MangasPage {\n"
           "        val document = response.asJsoup()\n"
           "        val mangas = document.select(searchMangaSelector()).map { mangaFromElement(it) }\n"
           "        return MangasPage(mangas, document.selectFirst(\"a.next\") != null)\n    }\n\n"
           "    override fun searchMangaSelector() = \"div.manga-card\"\n\n"
           "    private fun mangaFromElement(element: Element) = SManga.create().apply {\n"
           "        url = element.select(\"a.title\").attr(\"href\")\n"
           "        title = element.select(\"a.title\").text()\n"
           "        thumbnail_url = element.select(\"img\").attr(\"src\")\n    }\n\n"
           "    override fun mangaDetailsRequest(manga: SManga): Request = GET(\"$baseUrl${manga.url}\", headers)\n\n"
           "    override fun mangaDetailsParse(document: Document) = SManga.create().apply {\n"
           "        url = document.select(\"a.permalink\").attr(\"href\")\n"
           "        title = document.select(\"h1.title\").text()\n"
           "        author = document.select(\"span.author\").text()\n"
           "        description = document.select(\"div.summary\").text()\n"
           "        genre = document.select(\"span.genre a\").joinToString { it.text() }\n    }\n\n"
           "    override fun chapterListRequest(manga: SManga): Request = GET(\"$baseUrl${manga.url}/chapters\", headers)\n\n"
           "    override fun chapterListParse(response: Response): List<SChapter> =\n"
           "        response.asJsoup().select(chapterListSelector()).map { chapterFromElement(it) }\n\n"
           "    override fun chapterListSelector() = \"ul.chapters li\"\n\n"
           "    override fun chapterFromElement(element: Element) = SChapter.create().apply {\n"
           "        url = element.select(\"a\").attr(\"href\")\n        name = element.select(\"a\").text()\n    }\n\n"
           "    override fun pageListRequest(chapter: SChapter): Request = GET(\"$baseUrl${chapter.url}\", headers)\n\n"
           "    override fun pageListParse(document: Document): List<Page> =\n"
           "        document.select(\"div.reader img\").mapIndexed { i, img -> Page(i, imageUrl = img.attr(\"src\")) }\n}\n";
}

/// A larger scraping source with dates, status mapping and many selectors.
std::string scrapingSource(const std::string& name, const std::string& language, int size) {
    // The body opens with the fixed fields and a dateFormat, and the loop then adds size numbered
    // groups. The overrides after the loop call listing0FromElement and parseStatus0, which exist
    // only when size is at least 1. generate always passes 3 + i % 6, that is 3 to 8.
    std::string text = header(language + "." + name) + "class " + name + " : ParsedHttpSource() {\n\n    override val name = \"" +
                       name + "\"\n\n    override val baseUrl = \"https://www." + name + ".example.org\"\n\n    override val lang = \"" +
                       language + "\"\n\n    override val supportsLatest = true\n\n"
                       "    private val dateFormat = SimpleDateFormat(\"MMM d, yyyy\", Locale.ENGLISH)\n\n";
    for (int i = 0; i < size; ++i) {
        const std::string n = std::to_string(i);
        // Each pass n adds a request builder, an element mapper and a status mapper, all suffixed
        // with n. For example, size 3 yields listing0 to listing2 and parseStatus0 to
        // parseStatus2.
        text += "    // Listing " + n + ": the site pages its catalogue twenty entries at a time.\n"
                "    private fun listing" + n + "Request(page: Int): Request = GET(\"$baseUrl/list/" + n +
                "?page=$page&order=update\", headers)\n\n"
                "    private fun listing" + n + "FromElement(element: Element) = SManga.create().apply {\n"
                "        element.selectFirst(\"div.bsx > a\")!!.let {\n"
                "            setUrlWithoutDomain(it.attr(\"href\"))\n            title = it.attr(\"title\")\n        }\n"
                "        thumbnail_url = element.selectFirst(\"img\")?.let { img ->\n"
                "            img.attr(\"abs:data-src\").ifEmpty { img.attr(\"abs:src\") }\n        }\n    }\n\n"
                "    private fun parseStatus" + n + "(text: String?) = when (text?.lowercase(Locale.ROOT)) {\n"
                "        \"ongoing\", \"en curso\" -> SManga.ONGOING\n        \"completed\", \"finalizado\" -> SManga.COMPLETED\n"
                "        \"hiatus\" -> SManga.ON_HIATUS\n        else -> SManga.UNKNOWN\n    }\n\n";
    }
    // These overrides name GenreFilter, which this text does not declare. generate writes a
    // Filters.kt that declares it beside every scraping and API source.
    text += "    override fun popularMangaRequest(page: Int): Request = GET(\"$baseUrl/popular?page=$page\", headers)\n"
            "    override fun popularMangaSelector() = \"div.listupd div.bs\"\n"
            "    override fun popularMangaFromElement(element: Element) = listing0FromElement(element)\n"
            "    override fun popularMangaNextPageSelector() = \"a.next.page-numbers\"\n"
            "    override fun latestUpdatesRequest(page: Int): Request = GET(\"$baseUrl/latest?page=$page\", headers)\n"
            "    override fun latestUpdatesSelector() = popularMangaSelector()\n"
            "    override fun latestUpdatesFromElement(element: Element) = popularMangaFromElement(element)\n"
            "    override fun latestUpdatesNextPageSelector() = popularMangaNextPageSelector()\n"
            "    override fun searchMangaRequest(page: Int, query: String, filters: FilterList): Request {\n"
            "        val url = \"$baseUrl/search\".toHttpUrl().newBuilder()\n"
            "            .addQueryParameter(\"s\", query)\n            .addQueryParameter(\"page\", page.toString())\n"
            "        filters.forEach { filter ->\n            when (filter) {\n"
            "                is GenreFilter -> url.addQueryParameter(\"genre\", filter.toUriPart())\n"
            "                else -> {}\n            }\n        }\n        return GET(url.build(), headers)\n    }\n"
            "    override fun searchMangaSelector() = popularMangaSelector()\n"
            "    override fun searchMangaFromElement(element: Element) = popularMangaFromElement(element)\n"
            "    override fun searchMangaNextPageSelector() = popularMangaNextPageSelector()\n"
            "    override fun mangaDetailsParse(document: Document) = SManga.create().apply {\n"
            "        title = document.selectFirst(\"h1.entry-title\")!!.text()\n"
            "        author = document.selectFirst(\"div.fmed:contains(Author) span\")?.text()\n"
            "        description = document.select(\"div.entry-content p\").joinToString(\"\\n\") { it.text() }\n"
            "        genre = document.select(\"span.mgen a\").joinToString { it.text() }\n"
            "        status = parseStatus0(document.selectFirst(\"div.imptdt:contains(Status) i\")?.text())\n    }\n"
            "    override fun chapterListSelector() = \"div#chapterlist li\"\n"
            "    override fun chapterFromElement(element: Element) = SChapter.create().apply {\n"
            "        element.selectFirst(\"a\")!!.let {\n            setUrlWithoutDomain(it.attr(\"href\"))\n"
            "            name = it.selectFirst(\"span.chapternum\")!!.text()\n        }\n"
            "        date_upload = runCatching {\n"
            "            dateFormat.parse(element.selectFirst(\"span.chapterdate\")!!.text())!!.time\n"
            "        }.getOrDefault(0L)\n    }\n"
            "    override fun pageListParse(document: Document): List<Page> =\n"
            "        document.select(\"div#readerarea img\").mapIndexed { index, img ->\n"
            "            Page(index, imageUrl = img.attr(\"abs:src\"))\n        }\n"
            "    override fun imageUrlParse(document: Document) = throw UnsupportedOperationException()\n"
            "    override fun getFilterList() = FilterList(GenreFilter())\n}\n";
    return text;
}

std::string filtersFile(const std::string& package, int size) {
    // Declares a UriPartFilter base and one GenreFilter holding size pairs, labelled "Genre number
    // i" and valued "genre-i". Scraping sources get 40 + i % 80 pairs (40 to 119), and API sources
    // get 30 + i % 50 (30 to 79).
    std::string text = "package eu.kanade.tachiyomi.extension." + package +
                       "\n\nimport eu.kanade.tachiyomi.source.model.Filter\n\n"
                       "open class UriPartFilter(name: String, private val pairs: Array<Pair<String, String>>) :\n"
                       "    Filter.Select<String>(name, pairs.map { it.first }.toTypedArray()) {\n"
                       "    fun toUriPart() = pairs[state].second\n}\n\n"
                       "class GenreFilter : UriPartFilter(\n    \"Genre\",\n    arrayOf(\n";
    for (int i = 0; i < size; ++i) {
        text += "        Pair(\"Genre number " + std::to_string(i) + "\", \"genre-" + std::to_string(i) + "\"),\n";
    }
    return text + "    ),\n)\n";
}

/// A JSON API source: an HttpSource over DTOs, with an interceptor.
std::string apiSource(const std::string& name, const std::string& language, int size) {
    // The client chain passes ::imageInterceptor, the function that interceptorFile writes into
    // the same package.
    std::string text = header(language + "." + name) + "import kotlinx.serialization.json.Json\n\nclass " + name +
                       " : HttpSource() {\n\n    override val name = \"" + name + "\"\n\n    override val baseUrl = \"https://" +
                       name + ".example.org\"\n\n    private val apiUrl = \"https://api." + name +
                       ".example.org/v2\"\n\n    override val lang = \"" + language +
                       "\"\n\n    override val supportsLatest = true\n\n    private val json: Json by injectLazy()\n\n"
                       "    override val client = network.cloudflareClient.newBuilder()\n"
                       "        .addInterceptor(::imageInterceptor)\n        .rateLimit(2)\n        .build()\n\n";
    // Each pass adds an endpointN builder and a parseN reader. The fixed overrides below call only
    // endpoint0 and parse0. generate passes 4 + i % 8, that is 4 to 11 pairs.
    for (int i = 0; i < size; ++i) {
        const std::string n = std::to_string(i);
        text += "    private fun endpoint" + n + "(page: Int, query: String): Request {\n"
                "        val url = \"$apiUrl/titles/" + n + "\".toHttpUrl().newBuilder()\n"
                "            .addQueryParameter(\"page\", page.toString())\n"
                "            .addQueryParameter(\"q\", query)\n            .build()\n"
                "        return GET(url, headers)\n    }\n\n"
                "    private fun parse" + n + "(response: Response): MangasPage {\n"
                "        val data = json.decodeFromString<PageDto>(response.body.string())\n"
                "        return MangasPage(data.items.map { it.toSManga() }, data.hasNext)\n    }\n\n";
    }
    text += "    override fun popularMangaRequest(page: Int) = endpoint0(page, \"\")\n"
            "    override fun popularMangaParse(response: Response) = parse0(response)\n"
            "    override fun latestUpdatesRequest(page: Int) = endpoint0(page, \"\")\n"
            "    override fun latestUpdatesParse(response: Response) = parse0(response)\n"
            "    override fun searchMangaRequest(page: Int, query: String, filters: FilterList) = endpoint0(page, query)\n"
            "    override fun searchMangaParse(response: Response) = parse0(response)\n"
            "    override fun mangaDetailsParse(response: Response) =\n"
            "        json.decodeFromString<TitleDto>(response.body.string()).toSManga()\n"
            "    override fun chapterListParse(response: Response) =\n"
            "        json.decodeFromString<List<ChapterDto>>(response.body.string()).map { it.toSChapter() }\n"
            "    override fun pageListParse(response: Response) =\n"
            "        json.decodeFromString<List<String>>(response.body.string()).mapIndexed { i, url -> Page(i, imageUrl = url) }\n"
            "    override fun imageUrlParse(response: Response) = throw UnsupportedOperationException()\n}\n";
    return text;
}

std::string dtoFile(const std::string& package, int size) {
    // PageDto is declared once, then each loop pass adds a separate TitleDtoN class. generate
    // passes 3 + i % 5, so a Dto.kt holds PageDto plus three to seven title classes.
    std::string text = "package eu.kanade.tachiyomi.extension." + package +
                       "\n\nimport kotlinx.serialization.SerialName\nimport kotlinx.serialization.Serializable\n\n"
                       "@Serializable\nclass PageDto(val items: List<TitleDto>, val hasNext: Boolean)\n\n";
    for (int i = 0; i < size; ++i) {
        const std::string n = std::to_string(i);
        text += "@Serializable\nclass TitleDto" + n + "(\n    val id: Int,\n    val slug: String,\n"
                "    @SerialName(\"cover_url\") val cover: String? = null,\n    val title: String,\n"
                "    val synopsis: String? = null,\n    val status: String? = null,\n) {\n"
                "    fun toSManga() = SManga.create().apply {\n        url = \"/title/$slug\"\n"
                "        title = this@TitleDto" + n + ".title\n        thumbnail_url = cover\n        description = synopsis\n    }\n}\n\n";
    }
    return text;
}

std::string interceptorFile(const std::string& package) {
    // Apart from the package line the text is fixed, so every API extension gets an interceptor
    // file of the same size.
    return "package eu.kanade.tachiyomi.extension." + package +
           "\n\nimport okhttp3.Interceptor\nimport okhttp3.Response\n\n"
           "// The site scrambles its images: tiles are put back in order before the reader sees them.\n"
           "fun imageInterceptor(chain: Interceptor.Chain): Response {\n"
           "    val response = chain.proceed(chain.request())\n"
           "    val key = chain.request().url.fragment ?: return response\n"
           "    val tiles = key.split(\":\").map { it.toInt() }\n"
           "    return response.newBuilder().body(descramble(response.body, tiles)).build()\n}\n";
}

/// Writes the repository and returns the number of Kotlin files.
int generate(const fs::path& root) {
    // The two root build files sit outside src, so the Kotlin byte count in main, which walks only
    // src, never includes them.
    write(root / "build.gradle.kts", "// root\n");
    write(root / "settings.gradle.kts", "rootProject.name = \"bench\"\n");
    // The same 120 filler bytes are written as every launcher icon, so the tree holds non-Kotlin
    // files next to the sources.
    const std::string png(120, '\x89');
    int files = 0;
    for (int i = 0; i < 1'400; ++i) {
        const std::string language = languages[i % std::size(languages)];
        const std::string name = "source" + std::to_string(i);
        // The extension directory is src/<language>/<name>. The Kotlin files sit under its own
        // src, in a path that repeats the package written by header.
        const fs::path extension = root / "src" / language / name;
        const fs::path sources = extension / "src" / "eu" / "kanade" / "tachiyomi" / "extension" / language / name;
        for (const char* density : {"mdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi"}) {
            write(extension / "res" / (std::string("mipmap-") + density) / "ic_launcher.png", png);
        }
        // i % 14 splits each block of 14 extensions 5:2:4:3. Over 1,400 extensions that gives 500
        // theme, 200 convertible, 400 scraping and 300 API extensions, and 500 + 200 + 2·400 +
        // 4·300 = 2,700 Kotlin files. For example, i = 25 gives kind 11 and language languages[10]
        // = "ru": an API source with 5 endpoint pairs, 3 title DTOs and 55 genre pairs.
        const int kind = i % 14;
        const std::string package = language + "." + name;
        if (kind < 5) {  // 500 theme one-liners
            write(extension / "build.gradle.kts", buildScript(name, language, "madara"));
            write(sources / (name + ".kt"), themeSource(name, language, i % 7));
            files += 1;
        } else if (kind < 7) {  // 200 convertible sources
            write(extension / "build.gradle.kts", buildScript(name, language, ""));
            write(sources / (name + ".kt"), convertibleSource(name, language));
            files += 1;
        } else if (kind < 11) {  // 400 scraping sources with a filter file
            write(extension / "build.gradle.kts", buildScript(name, language, ""));
            write(sources / (name + ".kt"), scrapingSource(name, language, 3 + i % 6));
            write(sources / "Filters.kt", filtersFile(package, 40 + i % 80));
            files += 2;
        } else {  // 300 JSON API sources with DTOs, filters and an interceptor
            write(extension / "build.gradle.kts", buildScript(name, language, ""));
            write(sources / (name + ".kt"), apiSource(name, language, 4 + i % 8));
            write(sources / "Dto.kt", dtoFile(package, 3 + i % 5));
            write(sources / "Filters.kt", filtersFile(package, 30 + i % 50));
            write(sources / "ImageInterceptor.kt", interceptorFile(package));
            files += 4;
        }
    }
    // Only Kotlin files are counted; the build scripts and icons are left out. This is the number
    // main prints.
    return files;
}

// Measures one run in wall-clock time on the steady clock, which system clock changes do not move.
// Callers take the minimum over rounds themselves.
double milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Runs the binary with standard output sent to /dev/null; returns its exit status.
int runQuietly(const std::string& binary, const std::string& root) {
    // Only standard output is redirected. Standard error stays shared with the benchmark, so the
    // child's diagnostics still show.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The arguments are the subcommand, the corpus root and the same "bench" label that the
    // in-process survey passes to analyze. argv holds pointers into these strings, so words must
    // stay alive until the spawn returns.
    std::vector<std::string> words = {binary, "mihon-corpus", root, "bench"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    // posix_spawn uses the path as given, with no PATH search, so the binary argument must be a
    // path. If spawning fails, waitpid is skipped and status keeps its initial -1.
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // A child ended by a signal also returns -1, so a -1 result does not tell that case apart from
    // a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // --keep is recognised only as the first argument. In any later position it would be read as
    // the binary path or the round count.
    const bool keep = !arguments.empty() && arguments.front() == "--keep";
    if (keep) arguments.erase(arguments.begin());
    // With no arguments, the binary path comes from KARVEL_BINARY, which must be defined when this
    // file is compiled.
    const std::string binary = arguments.size() > 0 ? arguments[0] : KARVEL_BINARY;
    // atoi gives 0 for non-numeric text. With zero or negative rounds the loop below never runs,
    // so every best time prints at its starting value.
    const int rounds = arguments.size() > 1 ? std::atoi(arguments[1].c_str()) : 5;

    // mkdtemp rewrites the trailing XXXXXX in place, which is why the template is a writable
    // array. If it fails, main exits with 1 before writing anything.
    char pattern[] = "/tmp/karvel-corpus-benchmark-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    int files = 0;
    // Generation is timed only once, and the time includes creating directories and writing every
    // file.
    const double generation = milliseconds([&] { files = generate(root); });
    std::uintmax_t bytes = 0;
    // Only .kt files under src are summed. The total is printed in decimal megabytes (bytes /
    // 1e6).
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (entry.is_regular_file() && entry.path().extension() == ".kt") bytes += entry.file_size();
    }
    std::printf("generated 1400 extensions, %d Kotlin files, %.1f MB of Kotlin in %.0f ms\n", files, bytes / 1e6,
                generation);

    // Each best time starts huge, so the first round always replaces it. Each phase keeps its own
    // minimum, so the four printed numbers can come from different rounds.
    double walk = 1e300, survey = 1e300, printing = 1e300, command = 1e300;
    // report is declared outside the loop so that the last round's survey supplies the counts
    // printed after it.
    MihonCorpusReport report;
    for (int round = 0; round < rounds; ++round) {
        std::vector<MihonCorpusGroup> groups;
        // The three in-process phases run in this order because each consumes the previous result.
        // The walk yields groups, the survey turns the groups into a report, and printing
        // serialises that report.
        walk = std::min(walk, milliseconds([&] { groups = cli::loadCorpus(systemFileSystem(), root.string(), cli::CorpusTheme::any); }));
        survey = std::min(survey, milliseconds([&] { report = MihonCorpusAnalyzer().analyze(groups, "bench"); }));
        std::string text;
        printing = std::min(printing, milliseconds([&] { text = cli::formatJSONDocument(report.toJSON()); }));
        int status = 0;
        // The whole command repeats walk, survey and printing in a fresh process. Its time
        // therefore also includes process start-up and the write to /dev/null.
        command = std::min(command, milliseconds([&] { status = runQuietly(binary, root.string()); }));
        // A failing round is reported, but its time still counts toward the command minimum.
        if (status != 0) std::printf("the command exited with status %d\n", status);
    }
    std::printf("groups %zu, analyzed %lld, converted %lld\n", report.groups.size(),
                static_cast<long long>(report.analyzed), static_cast<long long>(report.convertedDefinitions));
    std::printf("best of %d: walk %.0f ms, survey %.0f ms, printing %.0f ms; whole command %.0f ms\n", rounds, walk, survey,
                printing, command);
    // The temporary repository is removed unless --keep was given, in which case its path is
    // printed for profiling.
    if (!keep) {
        fs::remove_all(root);
    } else {
        std::printf("kept %s\n", root.c_str());
    }
    return 0;
}
